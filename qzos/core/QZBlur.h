// The blur: a deterministic jitter of a number around a scaled value. With scale 1 and spread 0 (the
// initial settings) it returns its argument; otherwise the same input always gives the same output,
// drawn from a generator of its own (the shared qz_rand sequence is never touched).
#pragma once

void qz_blurSetParams(float scale, float spread);
// A value from x * scale * (1 - spread) to x * scale * (1 + spread), in steps of 0.001.
float qz_blurFloat(float x);
// qz_blurFloat of the int, truncated toward zero.
int qz_blurInt(int i);
