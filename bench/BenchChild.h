#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <stdexcept>

// Start-up work is measured in a fresh process of this program each time, as a start is: a
// loop in one process would find the memory of the previous round ready for reuse.

// A child that failed would otherwise give zeros that pass for figures.
struct ChildFailed : std::runtime_error {
    explicit ChildFailed(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// Runs this program again with `args`, returning the figures it printed (split at blanks);
// ChildFailed when it fails.
QList<QByteArray> inChild(const QStringList& args);
// In the child (--child WHAT WHERE): measures `what` over the catalogue or folder `where` and
// prints the figures.
int runChild(const QString& what, const QString& where);
