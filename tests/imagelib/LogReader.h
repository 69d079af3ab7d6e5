// Reads what the library appended to its log since a mark.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace qnzeltest {

// LogMark notes the log's size when it is made, and Since() rereads the file and returns what lies
// past that size, so make the mark before the call under test.
inline std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogMark
{
public:
    explicit LogMark(std::string path = "/tmp/TimeInfo.txt")
        : m_path(std::move(path))
        , m_start(ReadFile(m_path).size())
    { }
    std::string Since() const
    {
        const std::string all = ReadFile(m_path);
        // A file now shorter than the mark is returned whole.
        return all.size() >= m_start ? all.substr(m_start) : all;
    }

private:
    // Declared before m_start, whose initialiser reads this path.
    std::string m_path;
    size_t m_start;
};

inline size_t Count(const std::string &text, const std::string &what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

} // namespace qnzeltest
