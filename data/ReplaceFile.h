#pragma once

#include <QString>

// Puts a complete file in another's place in one step, so that the target is always either
// the old or the new file, and makes the change itself durable. Returns the system's reason on
// failure, an empty string on success.
QString replaceFile(const QString& from, const QString& to);
