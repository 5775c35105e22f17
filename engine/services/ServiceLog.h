// One log line from the engine services to standard error. Callers start the text with their
// category ("SETTINGS: ...", "HTTP: ...", "AUDIO: ...").
#pragma once

namespace eng {

void serviceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace eng
