// QZSimpleJsoWriter: a small writer of indented JSON text for developer dumps. Names and strings are
// written as given, without escaping; the writer does not check that named elements (…P) go into
// objects and unnamed ones (…A) into arrays.
//
//   QZSimpleJsoWriter w;            // {
//   w.addNumberP("n", 3);           //   "n": 3,
//   w.addArrayP("list");            //   "list": [
//   w.addStringA("a");              //     "a"
//   w.finishAll();                  //   ]
//   w.finishAll();                  // }
#pragma once

#include <sstream>
#include <string>
#include <vector>

class QZSimpleJsoWriter {
public:
    QZSimpleJsoWriter();

    void addNumberP(const std::string& name, double value);
    void addStringP(const std::string& name, const std::string& text);
    void addBoolP(const std::string& name, bool flag);
    void addNullP(const std::string& name);
    void addObjectP(const std::string& name);
    void addArrayP(const std::string& name);

    void addNumberA(double value);
    void addStringA(const std::string& text);
    void addBoolA(bool flag);
    void addNullA();
    void addObjectA();
    void addArrayA();

    // Each closes the innermost open container (nothing when none is open).
    void endObject();
    void endArray();
    void finishAll();

    std::string getJsonString() const { return m_out.str(); }

private:
    void beginElement();
    void name(const std::string& n);
    void open(char c, char closing);
    void close();
    void indent(size_t level);

    std::ostringstream m_out;
    std::vector<char> m_closing;
    std::vector<bool> m_first;
};
