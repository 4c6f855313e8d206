#pragma once

#include <exception>
#include <mutex>

// An exception must not leave an OpenMP parallel region (the program would be
// terminated), so loop bodies hand their failure to this collector and the
// first one is raised again once the loop is over.
class ParallelErrors
{
public:
    // Runs the body; an exception it raises is kept when it is the first.
    template <class Body>
    void run(Body body) noexcept
    {
        try {
            body();
        } catch (...) {
            std::lock_guard<std::mutex> guard(lock);
            if (!first)
                first = std::current_exception();
        }
    }

    // Raises the first kept exception, if any.
    void rethrow() const
    {
        if (first)
            std::rethrow_exception(first);
    }

private:
    std::mutex lock;
    std::exception_ptr first;
};
