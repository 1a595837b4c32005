#pragma once
// The error being handled, as a handler sees it: call inside a catch block to get any caught
// exception as the system's error value.

#include "platform/Error.h"

namespace tarnwick {

// Rethrows the exception being handled and returns it as an Error: an Error as it is, running
// out of memory as error 7, any other exception as error 5 with its text.
Error CaughtError();

} // namespace tarnwick
