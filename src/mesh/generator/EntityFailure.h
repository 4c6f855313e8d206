#pragma once

#include <string>

// Meshing an entity calls into OCCT and Netgen, whose failures are no error
// of ours (OCCT's Standard_Failure is not even a std::exception) and do not
// say which entity they met. Called from a catch block while meshing the
// named entity: our own errors (tavin_exception) pass unchanged; an OCCT
// failure or any other std::exception (Netgen's among them) is raised as
// tavin_exception "Meshing <name> failed: <reason>", the reason being
// OCCT's type and message or the exception's text. Anything else passes
// unchanged.
[[noreturn]] void rethrowNamingEntity(const std::string& name);

// The reason the exception in flight gives, as rethrowNamingEntity words it
// ("unknown failure" for what is neither OCCT's nor a std::exception).
std::string failureInFlight();
