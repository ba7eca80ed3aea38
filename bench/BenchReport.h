#pragma once

#include "bench/BenchFigures.h"

#include <QJsonObject>
#include <vector>

// Every figure of one size, by the names --json writes them under.
QJsonObject toJson(const Figures& f);
// The tables the benchmark prints: every figure, or only those of one measurement.
void print(const std::vector<Figures>& all);
void printCsv(const std::vector<Figures>& all);
void printRelink(const std::vector<Figures>& all);
void printMissing(const std::vector<Figures>& all);
void printLoad(const std::vector<Figures>& all);
void printContent(const std::vector<Figures>& all);
