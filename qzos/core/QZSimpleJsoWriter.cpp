// QZSimpleJsoWriter: separators, indentation and the container stacks.
#include "qzos/core/QZSimpleJsoWriter.h"

// Builds indented JSON text in a single stream. Two parallel stacks describe the open containers:
// the character that will close each one, and whether its next element is the first. The add
// methods go through beginElement() for separator and indentation; those that add a container then
// push onto both stacks in open(), which close() undoes. The constructor opens the root object, so
// the text is complete only once that root has been closed too.
QZSimpleJsoWriter::QZSimpleJsoWriter()
{
    m_out << "{";
    m_closing.push_back('}');
    m_first.push_back(true);
}

void QZSimpleJsoWriter::indent(size_t level)
{
    for (size_t i = 0; i < level; ++i) m_out << "  ";
}

void QZSimpleJsoWriter::beginElement()
{
    // Separators are written before an element, so no comma can trail the last one. The empty()
    // test keeps back() off an empty stack once the root is closed.
    if (m_first.empty() || m_first.back()) {
        m_out << "\n";
        if (!m_first.empty()) m_first.back() = false;
    } else {
        m_out << ",\n";
    }
    indent(m_closing.size());
}

void QZSimpleJsoWriter::name(const std::string& n)
{
    beginElement();
    m_out << '"' << n << "\": ";
}

void QZSimpleJsoWriter::open(char c, char closing)
{
    m_out << c;
    m_closing.push_back(closing);
    m_first.push_back(true);
}

void QZSimpleJsoWriter::close()
{
    if (m_closing.empty()) return;
    const char c = m_closing.back();
    // Popping before indenting puts the closing character at the depth of the line that opened the
    // container.
    m_closing.pop_back();
    m_first.pop_back();
    m_out << "\n";
    indent(m_closing.size());
    m_out << c;
}

void QZSimpleJsoWriter::addNumberP(const std::string& n, double value) { name(n); m_out << value; }
void QZSimpleJsoWriter::addStringP(const std::string& n, const std::string& text) { name(n); m_out << '"' << text << '"'; }
void QZSimpleJsoWriter::addBoolP(const std::string& n, bool flag) { name(n); m_out << (flag ? "true" : "false"); }
void QZSimpleJsoWriter::addNullP(const std::string& n) { name(n); m_out << "null"; }
void QZSimpleJsoWriter::addObjectP(const std::string& n) { name(n); open('{', '}'); }
void QZSimpleJsoWriter::addArrayP(const std::string& n) { name(n); open('[', ']'); }

void QZSimpleJsoWriter::addNumberA(double value) { beginElement(); m_out << value; }
void QZSimpleJsoWriter::addStringA(const std::string& text) { beginElement(); m_out << '"' << text << '"'; }
void QZSimpleJsoWriter::addBoolA(bool flag) { beginElement(); m_out << (flag ? "true" : "false"); }
void QZSimpleJsoWriter::addNullA() { beginElement(); m_out << "null"; }
void QZSimpleJsoWriter::addObjectA() { beginElement(); open('{', '}'); }
void QZSimpleJsoWriter::addArrayA() { beginElement(); open('[', ']'); }

void QZSimpleJsoWriter::endObject() { close(); }
void QZSimpleJsoWriter::endArray() { close(); }
void QZSimpleJsoWriter::finishAll() { close(); }
