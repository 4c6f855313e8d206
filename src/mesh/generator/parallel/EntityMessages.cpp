/*
 * Turns entity tasks and entity results into flat byte sequences through ByteSink and reads them
 * back through ByteReader, field by field in one fixed order. Each message begins with a 32-bit
 * tag that is checked on read. Lists carry a 64-bit count before their entries, and strings use
 * the sink's text form. A result may end with a Netgen mesh, announced by a one-byte flag. Writer
 * and reader must change together: a field added, dropped or reordered on one side shifts every
 * later field on the other.
 */
#include "mesh/generator/parallel/EntityMessages.h"

#include "mesh/netgen/ByteStreams.h"
#include "mesh/netgen/NetgenMeshBytes.h"
#include "tavin_exception.h"

namespace {

// The two message kinds use different tags, so a task read as a result, or a result read as a
// task, fails at the first field instead of being misparsed.
constexpr std::uint32_t kResultMagic = 0x52455654; // "TVER"
constexpr std::uint32_t kTaskMagic = 0x54455654;   // "TVET"

// The tag's four bytes are consumed before the comparison, so a mismatch throws with the reader
// already past them.
void expectMagic(ByteReader& reader, std::uint32_t magic, const char* what)
{
    if (reader.value<std::uint32_t>() != magic)
        throw tavin_exception(std::string("Damaged ") + what + " message");
}

// A count, then each value in sink.value's binary form; readList must use the same element type,
// or the sizes will not match.
template <typename T>
void writeList(ByteSink& sink, const std::vector<T>& values)
{
    sink.value<std::uint64_t>(values.size());
    for (const T& v : values)
        sink.value(v);
}

void writeTexts(ByteSink& sink, const std::vector<std::string>& texts)
{
    sink.value<std::uint64_t>(texts.size());
    for (const auto& text : texts)
        sink.text(text);
}

// Every entry takes at least one byte: a count larger than what is left
// is damage, not a reason to reserve memory.
std::size_t countOf(ByteReader& reader)
{
    const auto count = reader.value<std::uint64_t>();
    // Example: a garbled count of a million read with 300 bytes left throws here instead of sizing
    // a vector of a million entries.
    if (count > reader.remaining())
        throw tavin_exception("Damaged message: a list of " + std::to_string(count) + " entries");
    return static_cast<std::size_t>(count);
}

template <typename T>
std::vector<T> readList(ByteReader& reader)
{
    // Sized from the checked count, then filled entry by entry in the order the writer wrote them.
    std::vector<T> values(countOf(reader));
    for (T& v : values)
        v = reader.value<T>();
    return values;
}

std::vector<std::string> readTexts(ByteReader& reader)
{
    std::vector<std::string> texts(countOf(reader));
    for (auto& text : texts)
        text = reader.text();
    return texts;
}

} // namespace

void writeEntityResult(const EntityResult& result, const NetgenMesh* mesh, ByteSink& sink)
{
    sink.value(kResultMagic);
    sink.value<std::int32_t>(result.dimension);
    sink.value<std::int32_t>(result.entityId);
    sink.text(result.entityName);
    sink.text(result.failure);
    // Log records are written inline rather than through writeList because each record is two
    // fields, the level and then the text.
    sink.value<std::uint64_t>(result.notes.log.size());
    for (const LogRecord& record : result.notes.log) {
        sink.value<std::int32_t>(record.level);
        sink.text(record.text);
    }
    writeTexts(sink, result.notes.progress);
    sink.text(result.notes.meshingLog);
    sink.text(result.notes.output);
    // A failed result carries no mesh even when one is passed, and a null mesh writes flag 0, so
    // in both cases the reader skips readNetgenMeshBytes.
    const bool withMesh = result.failure.empty() && mesh;
    sink.value<std::uint8_t>(withMesh ? 1 : 0);
    if (withMesh)
        writeNetgenMeshBytes(*mesh, sink);
}

EntityResult readEntityResult(ByteReader& reader, NetgenMesh& mesh)
{
    expectMagic(reader, kResultMagic, "entity result");
    EntityResult result;
    result.dimension = reader.value<std::int32_t>();
    result.entityId = reader.value<std::int32_t>();
    result.entityName = reader.text();
    result.failure = reader.text();
    // The log count goes through the same remaining-bytes check as the lists, so a damaged count
    // cannot size the record vector.
    result.notes.log.resize(countOf(reader));
    for (LogRecord& record : result.notes.log) {
        record.level = reader.value<std::int32_t>();
        record.text = reader.text();
    }
    result.notes.progress = readTexts(reader);
    result.notes.meshingLog = reader.text();
    result.notes.output = reader.text();
    // Any nonzero flag means a mesh follows; otherwise mesh is left as the caller passed it.
    if (reader.value<std::uint8_t>() != 0)
        readNetgenMeshBytes(reader, mesh);
    return result;
}

void writeEntityTask(const EntityTask& task, ByteSink& sink)
{
    sink.value(kTaskMagic);
    sink.value<std::int32_t>(task.dimension);
    sink.value<std::int32_t>(task.entityId);
    sink.text(task.entityName);
    sink.text(task.shape);
    // The four sizes are written in this order, and readEntityTask reads them back one by one in
    // the same order.
    for (double v : {task.maxh, task.minh, task.grading, task.sizeFactor})
        sink.value(v);
    writeList(sink, task.boundaryLayers);
    sink.text(task.boundaryMesh);
    sink.text(task.localSizes);
    writeList(sink, task.growingSurfaces);
    writeList(sink, task.heldSurfaces);
    writeTexts(sink, task.surfaceNames);
}

EntityTask readEntityTask(ByteReader& reader)
{
    expectMagic(reader, kTaskMagic, "entity task");
    EntityTask task;
    task.dimension = reader.value<std::int32_t>();
    task.entityId = reader.value<std::int32_t>();
    task.entityName = reader.text();
    task.shape = reader.text();
    task.maxh = reader.value<double>();
    task.minh = reader.value<double>();
    task.grading = reader.value<double>();
    task.sizeFactor = reader.value<double>();
    // The element types must match writeList on the writing side: doubles for the layers and ints
    // for the surface indices.
    task.boundaryLayers = readList<double>(reader);
    task.boundaryMesh = reader.text();
    task.localSizes = reader.text();
    task.growingSurfaces = readList<int>(reader);
    task.heldSurfaces = readList<int>(reader);
    task.surfaceNames = readTexts(reader);
    return task;
}
