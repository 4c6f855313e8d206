/*
 * Writes shapes to AP214 STEP files in millimetres with a reproducible header, reads them back by
 * transferring all roots, and mutes OCCT's console printer. Schema and unit are process-wide
 * static settings, so every write sets them again before its transfer.
 */
#include "StepFiles.h"

#include <APIHeaderSection_MakeHeader.hxx>
#include <BRepTools.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TCollection_HAsciiString.hxx>

#include <stdexcept>

namespace {

// Replaces the writer's defaults (current time, user name) by fixed values.
void setReproducibleHeader(STEPControl_Writer& writer, const std::string& path)
{
    APIHeaderSection_MakeHeader header(writer.Model());
    // Only the part after the last slash goes in the name; with no slash, find_last_of gives npos,
    // and npos + 1 wraps to 0, which keeps the whole path.
    header.SetName(new TCollection_HAsciiString(path.substr(path.find_last_of('/') + 1).c_str()));
    header.SetTimeStamp(new TCollection_HAsciiString("2024-01-01T00:00:00"));
    header.SetAuthorValue(1, new TCollection_HAsciiString("tavin step asset generator"));
    header.SetOrganizationValue(1, new TCollection_HAsciiString("tavin"));
    header.SetOriginatingSystem(new TCollection_HAsciiString("tavin_make_step_assets"));
    header.SetAuthorisation(new TCollection_HAsciiString(""));
}

}  // namespace

void writeStepFile(const TopoDS_Shape& shape, const std::string& path)
{
    Interface_Static::SetCVal("write.step.schema", "AP214IS");
    Interface_Static::SetCVal("write.step.unit", "MM");
    STEPControl_Writer writer;
    if (writer.Transfer(shape, STEPControl_AsIs) != IFSelect_RetDone)
        throw std::runtime_error("STEP transfer failed for " + path);
    setReproducibleHeader(writer, path);
    if (writer.Write(path.c_str()) != IFSelect_RetDone)
        throw std::runtime_error("could not write " + path);
}

TopoDS_Shape readStepFile(const std::string& path)
{
    STEPControl_Reader reader;
    reader.ReadFile(path.c_str());
    reader.TransferRoots();
    TopoDS_Shape shape = reader.OneShape();
    // A failed read or transfer leaves OneShape null, and that null shape is returned as is; Clean
    // runs only on a real shape and drops its stored triangulations.
    if (!shape.IsNull())
        BRepTools::Clean(shape);
    return shape;
}

void silenceOcctMessages()
{
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
}
