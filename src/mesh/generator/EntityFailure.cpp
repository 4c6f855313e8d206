/*
 * Both functions sort the exception in flight by rethrowing it with a bare throw and catching it,
 * so they must be called only while an exception is being handled.
 */
#include "mesh/generator/EntityFailure.h"

#include "tavin_exception.h"
#include "topology/ShapeAlgorithms/OcctFailure.h"

#include <Standard_Failure.hxx>

#include <exception>

std::string failureInFlight()
{
    try {
        // A bare throw with no exception being handled calls std::terminate.
        throw;
    } catch (const Standard_Failure& failure) {
        return describeOcctFailure(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown failure";
    }
}

void rethrowNamingEntity(const std::string& name)
{
    try {
        throw;
    } catch (const tavin_exception&) {
        throw;
    } catch (const Standard_Failure&) {
        throw tavin_exception("Meshing " + name + " failed: " + failureInFlight());
    } catch (const std::exception&) {
        throw tavin_exception("Meshing " + name + " failed: " + failureInFlight());
    }
}
