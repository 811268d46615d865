/*
 * Defines the shared intake flags: no hand-over pending, neither store path active.
 */
#include "intake/UGlobal.h"

std::atomic<bool> WorkerResponded{true};
std::atomic<bool> StoringDuplicates{false};
std::atomic<bool> StoringEmptyIdents{false};
