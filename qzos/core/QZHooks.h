// The framework's lifecycle hooks and the hooks it installs into the engine.
//
// Background and foreground: callbacks on the engine's custom events "event_come_to_background" and
// "event_come_to_foreground"; they accumulate and are never removed. Exit: callbacks that run, in
// the order of registration, when the framework's exit hook object goes away — the director's
// scheduler holds it and lets go of it at shutdown.
#pragma once

#include <functional>
#include <string>

void qz_hookAtEnterBackground(std::function<void()> callback);
void qz_hookAtEnterForeground(std::function<void()> callback);
void qz_hookAtExit(std::function<void()> callback);

// The engine's multi-touch switch: off, a further finger is ignored while one touch is in progress.
void qz_multiTouchSetEnabled(bool enabled);
