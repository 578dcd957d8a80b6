// The journal trial of zb_stress: the editor makes random changes and is killed at a random
// moment; at its next start every change whose command had returned must be back, nothing else.
#pragma once

#include <filesystem>
#include <random>

namespace stress {

// Runs `trials` kills in `folder` (made if needed), prints its own lines, and returns whether
// every trial came back as it must.
bool RunJournalTrial(const std::filesystem::path& folder, int trials, std::mt19937_64& random);

}  // namespace stress
