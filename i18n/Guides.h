#pragma once

// The long texts of the information windows: each guide in its own language, and the terms of
// use in both at once.
namespace Guides {

const char* guide(bool english);
// %1 and %2 are the Italian and the English rights lines.
const char* terms();

} // namespace Guides
