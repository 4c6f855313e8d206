/*
 * Checks the size options given as text and builds the parameter record that the generator
 * receives from them. checkSizes parses each option through positiveNumber and refuses bad values
 * and bad pairs. sizedParameters then copies the generator's defaults and puts in only the sizes
 * that were given, moving the other bound where a given one would cross it. sizedParameters checks
 * no values of its own, so checkSizes has to run first.
 */
#include "app/MeshSizes.h"

#include "app/CommandError.h"
#include "topology/MeshParameters.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// An absent option stays absent. The whole text must parse: strtod skips leading white space, so a
// leading space is refused here, and trailing characters leave end short of the text's end. So
// "2.5" passes, while " 2" and "2x" fail.
std::optional<double> positiveNumber(const std::optional<std::string>& text, const std::string& option)
{
    if (!text)
        return std::nullopt;
    const char* begin = text->c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    const bool wholeText = !text->empty() && !std::isspace(static_cast<unsigned char>(text->front()))
                           && end == begin + text->size();
    // ERANGE refuses overflow and underflow such as "1e999" or "1e-400". isfinite refuses "inf"
    // and "nan", which strtod accepts as numbers.
    if (!wholeText || errno == ERANGE || !std::isfinite(value) || value <= 0)
        throw CommandError::failure(option + " must be a positive finite number, not '" + *text + "'");
    return value;
}

std::string number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

} // namespace

MeshSizes checkSizes(const SizeArguments& arguments)
{
    MeshSizes sizes;
    sizes.maxh = positiveNumber(arguments.maxh, "--maxh");
    sizes.minh = positiveNumber(arguments.minh, "--minh");
    sizes.grading = positiveNumber(arguments.grading, "--grading");
    sizes.sizeFactor = positiveNumber(arguments.sizeFactor, "--size-factor");
    // Values are already known to be positive here, so only a grading above 1 remains to refuse.
    if (sizes.grading && *sizes.grading > 1)
        throw CommandError::failure("--grading must lie in (0, 1], not " + number(*sizes.grading));
    if (sizes.maxh && sizes.minh && *sizes.minh > *sizes.maxh)
        throw CommandError::failure("--minh " + number(*sizes.minh) + " is larger than --maxh "
                                    + number(*sizes.maxh));
    return sizes;
}

std::shared_ptr<MeshParameters> sizedParameters(const MeshParameters& defaults, const MeshSizes& sizes)
{
    auto parameters = std::make_shared<MeshParameters>(defaults);
    if (sizes.maxh) {
        parameters->setMaxH(*sizes.maxh);
        // Example: a given maxh of 0.5 with no minh and a default minh of 1 drops minh to 0.5,
        // keeping minh <= maxh.
        if (!sizes.minh && parameters->getMinH() > *sizes.maxh)
            parameters->setMinH(*sizes.maxh);
    }
    if (sizes.minh) {
        // maxh is raised first: the record refuses a minh above its maxh.
        if (!sizes.maxh && parameters->getMaxH() < *sizes.minh)
            parameters->setMaxH(*sizes.minh);
        parameters->setMinH(*sizes.minh);
    }
    if (sizes.grading)
        parameters->setGrading(*sizes.grading);
    if (sizes.sizeFactor)
        parameters->setSizeFactor(*sizes.sizeFactor);
    return parameters;
}
