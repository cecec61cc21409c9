#pragma once

// What the command line checks of an opened document and of the settings an
// operation will use, before anything runs: each check answers the message
// that refuses, or nothing.

#include "host/PDModel.h"

#include <iosfwd>
#include <optional>
#include <string>

struct OperationSettings;

struct CommandDeclaration;

namespace pdf {
class Document;
}  // namespace pdf

namespace cli {

// Objects of the file that a save would lose or alter: the first, by page.
std::optional<std::string> DamageProblem(const pdf::Document& doc);

// The editing permission every command that changes a document asks for, and
// for one that moves pages the permission to assemble them; the owner password
// grants both.
std::optional<std::string> EditPermissionProblem(host::PDModelTable& model, host::PDDoc doc,
                                                 const CommandDeclaration& operation);

// Page boxes, and for the operation the arithmetic its settings ask of them,
// beyond what page geometry can hold (16.16 fixed point: about ±32767 points).
std::optional<std::string> GeometryProblem(pdf::Document& doc, const CommandDeclaration& operation,
                                           const OperationSettings& settings);

// The selection as the command line can honour it: no current page, and a
// range checked as the dialogs check it (against `pageCount` when given).
std::optional<std::string> SelectionProblem(const OperationSettings& settings, std::optional<int> pageCount);

// Says on `err` when qpdf had to repair the file or warned while reading it.
void ReportRepairs(const pdf::Document& doc, const std::string& path, std::ostream& err);

}  // namespace cli
