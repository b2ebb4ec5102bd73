#pragma once
// A reserve of memory for the moment an allocation fails.
//
// Qt's widget and painting code is built without exception support: a
// std::bad_alloc thrown inside it skips its cleanups and can leave a window
// that never paints again. So the first allocation that fails is not failed:
// the new-handler gives the reserve back and the allocation is tried again.
// The program's own code then raises EOutOfMemory at its next check
// (CheckMemory), where no Qt frame lies between it and the error trap, and the
// reserve is taken again once that error has been reported. An allocation that
// fails with the reserve already spent throws std::bad_alloc as usual.

namespace simps {

// Takes the reserve and installs the new-handler. Once, at start-up.
void InstallMemoryReserve();

// Raises the EOutOfMemory error once after the reserve has been spent.
void CheckMemory();

// Takes the reserve again if it has been spent; quietly nothing while memory
// is still short.
void RenewMemoryReserve();

}  // namespace simps
