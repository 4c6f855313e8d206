#pragma once

#include "tavin_exception.h"

#include <gtest/gtest.h>

#include <string>

// The message of the tavin_exception the call raises; fails the test when it
// raises nothing or something else.
template <class Call>
std::string tavinErrorOf(Call call)
{
    try {
        call();
    } catch (const tavin_exception& error) {
        return error.what();
    } catch (const std::exception& other) {
        ADD_FAILURE() << "expected tavin_exception, got: " << other.what();
        return std::string();
    }
    ADD_FAILURE() << "expected tavin_exception, nothing was raised";
    return std::string();
}
