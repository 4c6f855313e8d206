/*
 * Parses a request of the form "T[:N[:RATIO]]" into per-layer thicknesses that grow geometrically
 * by RATIO and add up to T. The parts are split at colons and each must be a complete finite
 * number. A missing N or RATIO falls back to 7 layers and a ratio of 1.4. Any invalid request
 * throws tavin_exception naming the request and the reason.
 */
#include "mesh/netgen/BoundaryLayerRequest.h"

#include "tavin_exception.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

constexpr int kDefaultLayers = 7;
constexpr double kDefaultRatio = 1.4;
constexpr int kMostLayers = 100;
// The first layer must be at least this share of the stack.
constexpr double kLeastFirstShare = 1e-6;

[[noreturn]] void refuse(const std::string& request, const std::string& why)
{
    throw tavin_exception("Boundary layer request \"" + request + "\" (T[:N[:RATIO]]): " + why);
}

std::string described(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

std::vector<std::string> partsOf(const std::string& request)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream text(request);
    while (std::getline(text, part, ':'))
        parts.push_back(part);
    // getline yields no part after a trailing colon, so this adds an empty one: "1:" then fails as
    // a layer count instead of reading as "1".
    if (!request.empty() && request.back() == ':')
        parts.emplace_back();
    return parts;
}

// The whole part as a finite number; nothing else around it.
bool readNumber(const std::string& part, double& value)
{
    // strtod would skip leading whitespace on its own, so it is refused here; the end check
    // refuses trailing text such as "2mm", and isfinite refuses "inf" and "nan".
    if (part.empty() || std::isspace(static_cast<unsigned char>(part.front())))
        return false;
    char* end = nullptr;
    value = std::strtod(part.c_str(), &end);
    return end == part.c_str() + part.size() && std::isfinite(value);
}

double positiveNumber(const std::string& request, const std::string& part, const std::string& what)
{
    double value = 0;
    if (!readNumber(part, value))
        refuse(request, what + " \"" + part + "\" is not a number");
    if (!(value > 0))
        refuse(request, what + " must be positive, got " + part);
    return value;
}

int layerCount(const std::string& request, const std::string& part)
{
    double value = 0;
    // Whole values written as decimals, such as "7.0", pass as 7.
    if (!readNumber(part, value) || value != std::floor(value))
        refuse(request, "the number of layers N \"" + part + "\" is not a whole number");
    if (value < 1 || value > kMostLayers)
        refuse(request, "the number of layers N must be 1 to " + std::to_string(kMostLayers) + ", got " + part);
    return static_cast<int>(value);
}

} // namespace

std::vector<double> parseBoundaryLayerRequest(const std::string& request)
{
    const std::vector<std::string> parts = partsOf(request);
    if (parts.empty())
        refuse(request, "the request is empty; give at least the total thickness T");
    if (parts.size() > 3)
        refuse(request, "it has " + std::to_string(parts.size()) + " parts, at most three are allowed");
    const double total = positiveNumber(request, parts[0], "the total thickness T");
    const int count = parts.size() > 1 ? layerCount(request, parts[1]) : kDefaultLayers;
    const double ratio = parts.size() > 2 ? positiveNumber(request, parts[2], "the growth ratio RATIO") : kDefaultRatio;

    // first * (1 + ratio + ... + ratio^(count-1)) = total
    double series = 0, power = 1;
    for (int j = 0; j < count; ++j, power *= ratio)
        series += power;
    // With the defaults and T = 1, series ≈ 23.853, so the first layer is ≈ 0.0419 and the last ≈
    // 0.316.
    const double first = total / series;
    // The thinnest layer is the first when the ratio is above 1 and the last when it is below 1,
    // so both are checked. The negated tests also catch a series that overflowed to infinity,
    // which makes first zero.
    if (!(first >= kLeastFirstShare * total) || !(first * std::pow(ratio, count - 1) >= kLeastFirstShare * total))
        refuse(request, "with " + std::to_string(count) + " layers growing by " + described(ratio)
                   + " the thinnest layer would be less than a millionth of the stack; use fewer layers or a ratio "
                     "closer to 1");
    std::vector<double> thicknesses;
    for (int j = 0; j < count; ++j)
        thicknesses.push_back(first * std::pow(ratio, j));
    return thicknesses;
}
