/*
 * Sorts whatever exception is in flight into one Error value by rethrowing it into a ladder of
 * handlers.
 */
#include "errors/CaughtError.h"

#include "platform/ErrorNumbers.h"
#include "platform/Int16.h"

#include <new>
#include <stdexcept>

namespace tarnwick {

Error CaughtError() {
    try {
        // A bare throw needs an exception being handled; without one the language calls
        // std::terminate and no handler below runs.
        throw;
    } catch (const Error& error) {
        return error;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler must stay ahead of the
        // general one.
        return Error(errors::kOutOfMemory, kSystemSource, "Out of memory");
    } catch (const std::exception& other) {
        return Error(errors::kInvalidProcedureCall, kSystemSource, other.what());
    } catch (...) {
        return Error(errors::kInvalidProcedureCall, kSystemSource, "Unexpected failure");
    }
}

} // namespace tarnwick
