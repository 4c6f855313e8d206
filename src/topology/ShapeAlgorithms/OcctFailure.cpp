/*
 * Builds "<type>: <message>" from the failure's dynamic type name, or the type alone when the
 * message is null or empty.
 */
#include "topology/ShapeAlgorithms/OcctFailure.h"

std::string describeOcctFailure(const Standard_Failure& failure)
{
    const char* text = failure.GetMessageString();
    std::string type = failure.DynamicType()->Name();
    return (text && *text) ? type + ": " + text : type;
}
