// The process-wide storage of easylogging++ and its default logger, defined
// once for every program that links the library, so that no program has to
// define it in its own main unit (and none may: a second definition clashes
// with this one at link time). It sits in the logging library itself, which
// every unit that logs links, so the linker always finds it.
#include <easylogging++.h>

INITIALIZE_EASYLOGGINGPP
