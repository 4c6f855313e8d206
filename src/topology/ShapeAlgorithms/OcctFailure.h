#pragma once

#include <Standard_Failure.hxx>

#include <string>

// OCCT's failure as our messages quote it: "<type>: <message>", or the type
// alone when OCCT gave no message. OCCT's exceptions are no std::exception,
// so every place that hands one on as our error words it through here.
std::string describeOcctFailure(const Standard_Failure& failure);
