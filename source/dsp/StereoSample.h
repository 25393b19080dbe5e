/*
 * A left and right sample pair that starts out silent.
 */
#pragma once

namespace quellora
{

struct StereoSample
{
    float left = 0.0f;
    float right = 0.0f;
};

} // namespace quellora
