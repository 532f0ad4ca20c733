#!/usr/bin/env bash
# Writes the renderer's golden frames, the composed game frames and the cockpit's holes anew from the release tree: scripts/build release first,
# then look at every changed PNG under tests/view/golden before committing it.
set -euo pipefail
cd "$(dirname "$0")/../.."
Q_UPDATE_GOLDENS=1 build/release/tests/test_view --gtest_filter='Scenes/golden_frame.*'
Q_UPDATE_GOLDENS=1 build/release/tests/test_blackbox --gtest_filter='RunnerRender.TheComposedFrameIsTheGoldenOne'
Q_UPDATE_GOLDENS=1 build/release/tests/test_view --gtest_filter='Frames/ScrollGolden.*'
Q_UPDATE_GOLDENS=1 build/release/tests/test_view --gtest_filter='Layouts/CockpitGolden.*'
Q_UPDATE_GOLDENS=1 build/release/tests/test_blackbox --gtest_filter='StatusBarGolden.*'
git status --short tests/view/golden
