// Easing curves: pure functions of t in [0, 1] with f(0) = 0 and f(1) = 1.
#pragma once

namespace eng::tween {

float linear(float t);
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);
float sineEaseIn(float t);
float sineEaseOut(float t);
float sineEaseInOut(float t);
float expoEaseIn(float t);
float expoEaseOut(float t);
float expoEaseInOut(float t);
// Overshoot of 1.70158 (a 10 % swing past the target).
float backEaseIn(float t);
float backEaseOut(float t);
float backEaseInOut(float t);
// period: seconds-free fraction of the curve per oscillation (0.3 by default).
float elasticEaseIn(float t, float period);
float elasticEaseOut(float t, float period);
float elasticEaseInOut(float t, float period);
float bounceEaseIn(float t);
float bounceEaseOut(float t);
float bounceEaseInOut(float t);

} // namespace eng::tween
