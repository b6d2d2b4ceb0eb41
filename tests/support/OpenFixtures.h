#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Files both programs' open paths are tried with: files that cannot be
// opened for reading.
namespace OpenFixtures {

// Kinds of file that cannot be opened for reading.
enum class Unopenable { Missing, Fifo, Folder, Device, DanglingLink, NoPermission };
const char* NameOf(Unopenable kind);
const std::vector<Unopenable>& UnopenableKinds();
// The extensions each kind is tried under.
const QStringList& UnopenableExtensions();

// Makes a file of kind at path; false when it cannot be made here: a file
// without read permission is readable all the same by root.
bool MakeUnopenable(Unopenable kind, const QString& path);

} // namespace OpenFixtures
