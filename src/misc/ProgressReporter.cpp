/*
 * Clamps reported percentages and forwards posted text as INFO log messages.
 */
#include "ProgressReporter.h"

#include <algorithm>

void ProgressReporter::reportPercent(int p)
{
    percent = std::clamp(p, 0, 100);
}

void ProgressReporter::postMessage(const std::string& text)
{
    onMessage(FrontendMessage(LogLevel::INFO, MessageType::LOG, text));
}
