/*
 * Checks CommandLine::Parse against a table: each SwitchCase gives an argument list and the
 * command, the embedding and automation flags and the file name it should produce. Every row runs
 * as its own parameterised test, named after its arguments by WordsName.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Command = CommandLine::Command;

// One row: the arguments to parse and every field the parse is expected to yield.
struct SwitchCase
{
    QStringList args;
    Command command;
    bool embedding;
    bool automation;
    QString file;
};

class CommandLineTable : public testing::TestWithParam<SwitchCase>
{
};

TEST_P(CommandLineTable, ParsesSwitchesAndFile)
{
    const SwitchCase& c = GetParam();
    const CommandLine parsed = CommandLine::Parse(c.args);
    EXPECT_EQ(parsed.command, c.command);
    EXPECT_EQ(parsed.embedding, c.embedding);
    EXPECT_EQ(parsed.automation, c.automation);
    EXPECT_EQ(parsed.fileName, c.file);
}

// A case is named after its words, each character that cannot be in a test
// name made '_': "/home/u/a b.mp3" is _home_u_a_b_mp3.
std::string WordsName(const testing::TestParamInfo<SwitchCase>& info)
{
    std::string name;
    for (const QChar c : info.param.args.join(' '))
        name += c.unicode() < 128 && c.isLetterOrNumber() ? char(c.unicode()) : '_';
    // The empty argument list would give an empty name, which gtest does not accept, so it is
    // named NoWords.
    return name.empty() ? "NoWords" : name;
}

// Switches are matched without regard to case after "/", "-" or "--"; a "/" word that is not an
// exact switch, such as "/Regserver.wav", is a file, the first plain word is the file when more
// follow, and a bare "Regserver" is a file.
INSTANTIATE_TEST_SUITE_P(
    Words, CommandLineTable,
    testing::Values(
        SwitchCase{{}, Command::FileNew, false, false, {}},
        SwitchCase{{"/Regserver"}, Command::Register, false, false, {}},
        SwitchCase{{"-REGSERVER"}, Command::Register, false, false, {}},
        SwitchCase{{"--regserver"}, Command::Register, false, false, {}},
        SwitchCase{{"/unregserver"}, Command::Unregister, false, false, {}},
        SwitchCase{{"-Embedding"}, Command::FileNew, true, false, {}},
        SwitchCase{{"/automation"}, Command::FileNew, false, true, {}},
        // A path that begins with "/" is a file, not a switch.
        SwitchCase{{"/home/u/a b.mp3"}, Command::FileOpen, false, false, "/home/u/a b.mp3"},
        SwitchCase{{"/Regserver.wav"}, Command::FileOpen, false, false, "/Regserver.wav"},
        SwitchCase{{"song.wav"}, Command::FileOpen, false, false, "song.wav"},
        SwitchCase{{"-x", "a.wav", "b.wav"}, Command::FileOpen, false, false, "a.wav"},
        SwitchCase{{"Regserver"}, Command::FileOpen, false, false, "Regserver"}),
    WordsName);

} // namespace
