// orvane-query on a terminal: the control bytes of the texts (a received caller id, a subject,
// a caption) are shown as \xHH, not sent to act on the terminal; into a pipe they stay as
// they are.
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "tests/cli/CliFixture.h"

extern char** environ;

namespace {

// A subject with controls inside it (trailing ones are cut as blanks are), a caption with ESC.
const char kSubject[] = "Bell\x07 and \x1b[2J clear\x7f done";
const char kCaption[] = "Sub\x1b]0;owned\x07ject";

class QueryTerminalTest : public CliTest {
protected:
    std::string WriteQuery(const char* subject = kSubject)
    {
        CDbfWriter writer;
        writer.AddField("SUB_DATE", 'D', 8);
        writer.AddField("SUB_TIME", 'C', 6);
        writer.AddField("SUBJECT", 'C', 40);
        writer.AddField("PRI_DEST", 'C', 20);
        const std::string table = m_dir.File("sendlog.dbf");
        EXPECT_TRUE(writer.Create(table.c_str()));
        EXPECT_TRUE(writer.AddRecord({"20260703", "115236", subject, "555\r\n0100"}));
        EXPECT_TRUE(writer.Close());
        CQueryFileWriter query(0);
        query.AddTable(table.c_str());
        query.AddColumn(TEXT, 1, 150, 40, "SUBJECT", kCaption);
        query.AddColumn(TEXT, 1, 120, 30, "PRI_DEST", "Fax Number");
        const std::string path = m_dir.File("controls.qry");
        EXPECT_TRUE(query.Write(path.c_str()));
        return path;
    }

    // Runs orvane-query with args and its standard output on a pseudo-terminal in raw mode (no
    // line ending is changed on the way); what it wrote there.
    static CCliRun RunOnTerminal(const std::vector<std::string>& args)
    {
        CCliRun run;
        int master = -1;
        int slave = -1;
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
            ADD_FAILURE() << "no pseudo-terminal: " << strerror(errno);
            return run;
        }
        std::vector<std::string> argv = {std::string(ORVANE_BIN_DIR) + "/orvane-query"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (std::string& arg : argv)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        std::string locale = "LC_ALL=C.UTF-8";
        char* environment[] = {locale.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, slave, STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, master);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environment);
        posix_spawn_file_actions_destroy(&actions);
        close(slave);
        if (spawned == 0) {
            // The terminal ends (EIO) when the program has closed its side.
            char buffer[4096];
            for (ssize_t got; (got = read(master, buffer, sizeof buffer)) != 0;) {
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    break;
                run.output.append(buffer, size_t(got));
            }
            int status = 0;
            waitpid(pid, &status, 0);
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        close(master);
        return run;
    }
};

}  // namespace

TEST_F(QueryTerminalTest, ControlBytesAreShownOnATerminalAndKeptIntoAPipe)
{
    const std::string query = WriteQuery();
    const struct {
        const char* format;
        std::string piped;     // into a pipe, as ever
        std::string terminal;  // on a terminal
    } cases[] = {
        {"tsv", std::string(kCaption) + "\tFax Number\n" + kSubject + "\t555  0100\n",
         "Sub\\x1B]0;owned\\x07ject\tFax Number\nBell\\x07 and \\x1B[2J clear\\x7F done\t555  0100\n"},
        {"csv", std::string(kCaption) + ",Fax Number\r\n" + kSubject + ",\"555\r\n0100\"\r\n",
         "Sub\\x1B]0;owned\\x07ject,Fax Number\r\nBell\\x07 and \\x1B[2J clear\\x7F done,\"555\\x0D\\x0A0100\"\r\n"},
        {"json", "\"caption\": \"Sub\\u001b]0;owned\\u0007ject\"|\"text\": \"Bell\\u0007 and \\u001b[2J clear\x7f done\"",
         "\"caption\": \"Sub\\u001b]0;owned\\u0007ject\"|\"text\": \"Bell\\u0007 and \\u001b[2J clear\\u007f done\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const CCliRun piped = RunQuery({"--format", c.format, query});
        const CCliRun shown = RunOnTerminal({"--format", c.format, query});
        ASSERT_EQ(piped.status, 0) << piped.errors;
        ASSERT_EQ(shown.status, 0);
        if (strcmp(c.format, "json") != 0) {
            EXPECT_EQ(piped.output, c.piped);
            EXPECT_EQ(shown.output, c.terminal);
            continue;
        }
        // JSON keeps its own escapes, valid JSON either way; the terminal's has DEL escaped too.
        for (const auto& [output, expected] : {std::pair{piped.output, c.piped}, std::pair{shown.output, c.terminal}}) {
            const size_t bar = expected.find('|');
            EXPECT_NE(output.find(expected.substr(0, bar)), std::string::npos) << output;
            EXPECT_NE(output.find(expected.substr(bar + 1)), std::string::npos) << output;
        }
        EXPECT_EQ(shown.output.find('\x7f'), std::string::npos);
    }
}

// The bytes cp1252 leaves unassigned become C1 controls in UTF-8 (0x9D the start of an operating
// system command, 0x90 of a device control string): on a terminal they are shown as the others
// are, while every other character beyond ASCII is shown as itself.
TEST_F(QueryTerminalTest, TheC1ControlsOfUnassignedBytesAreShownOnATerminal)
{
    const std::string query = WriteQuery("Caf\xE9 \x9D" "0;x\x07 \x90q");
    const struct {
        const char* format;
        const char* piped;
        const char* terminal;
    } cases[] = {
        {"tsv", "Caf\xC3\xA9 \xC2\x9D" "0;x\x07 \xC2\x90q\t", "Caf\xC3\xA9 \\x9D0;x\\x07 \\x90q\t"},
        {"json", "\"Caf\xC3\xA9 \xC2\x9D" "0;x\\u0007 \xC2\x90q\"", "\"Caf\xC3\xA9 \\u009d0;x\\u0007 \\u0090q\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const CCliRun piped = RunQuery({"--format", c.format, query});
        const CCliRun shown = RunOnTerminal({"--format", c.format, query});
        ASSERT_EQ(piped.status, 0) << piped.errors;
        ASSERT_EQ(shown.status, 0);
        EXPECT_NE(piped.output.find(c.piped), std::string::npos) << piped.output;
        EXPECT_NE(shown.output.find(c.terminal), std::string::npos) << shown.output;
        EXPECT_EQ(shown.output.find("\xC2\x9D"), std::string::npos);
    }
}
