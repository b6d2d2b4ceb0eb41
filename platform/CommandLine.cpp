/*
 * Turns the words after the program name into a CommandLine. Parse reads the words in order: a
 * word with a switch prefix that names a known switch sets the command or a flag, an unknown "-"
 * word or an empty word is skipped, and the first remaining word becomes the file to open.
 * Arguments converts argv into that word list.
 */
#include "platform/CommandLine.h"

namespace {
// Returns the switch name without its prefix, or an empty text when the word
// carries no switch prefix.
QString StripSwitchPrefix(const QString& word)
{
    // "--" is tested before "-", so "--Embedding" loses both dashes and not just one.
    if (word.startsWith(QLatin1String("--")))
        return word.mid(2);
    if (word.startsWith(u'-') || word.startsWith(u'/'))
        return word.mid(1);
    return QString();
}
} // namespace

CommandLine CommandLine::Parse(const QStringList& args)
{
    CommandLine result;
    for (const QString& word : args) {
        const QString name = StripSwitchPrefix(word);
        // A word with no prefix strips to an empty name, which matches no switch, so a plain word
        // always reaches the file tests below.
        if (name.compare(QLatin1String("Regserver"), Qt::CaseInsensitive) == 0) {
            result.command = Command::Register;
        } else if (name.compare(QLatin1String("Unregserver"), Qt::CaseInsensitive) == 0) {
            result.command = Command::Unregister;
        } else if (name.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0) {
            result.embedding = true;
        } else if (name.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0) {
            result.automation = true;
        } else if (word.startsWith(u'-') || word.isEmpty()) {
            continue;
        } else if (result.fileName.isEmpty()) {
            // Only the first file counts: later file words find fileName set and are dropped.
            result.fileName = word;
            // Register or Unregister survives a file word. A switch after the file still replaces
            // FileOpen: "a.mp3 -Regserver" ends as Register with fileName "a.mp3".
            if (result.command == Command::FileNew)
                result.command = Command::FileOpen;
        }
    }
    return result;
}

QStringList CommandLine::Arguments(int argc, char** argv)
{
    QStringList args;
    // Starts at 1 to leave out argv[0], the program name.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}
