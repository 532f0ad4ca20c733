#pragma once
// Audio CD playback.

// Checks whether the playing CD track has ended and starts the next one.
void RBACheckFinishedHook();
