#pragma once

// The operations offered to the host's batch sequences, registered in the
// catalogue's order.

// Registers every batch command built so far; false when the host offers no
// batch services.
bool RegisterBatchCatalogue();
