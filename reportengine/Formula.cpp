/*
 * Turns the text of a report formula into a tree of nodes and computes values from it. CParser
 * descends from joins to terms to calls and builds the CNode tree, ResolveNode writes field and
 * formula indexes into it, and MeasureNode and EvaluateNode walk it for upper bounds and for
 * values. The order is Parse, Resolve, Measure, Evaluate: a fresh tree holds no indexes, and an
 * unresolved reference measures as zero and evaluates to nothing. A new function needs a row in
 * kFunctions and a case in both CallText and EvaluateCall.
 */
#include "reportengine/Formula.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "platform/Locale.h"
#include "storage/Utf8Text.h"

namespace {

enum class Function {
    StatusText, Date, DateTime, Currency, SignalQuality, SignalStrength, SignalNoise, IfEmpty,
    Unit, Choose, PageNumber, RecordCount, GroupCount, Contact,
};

// The parser holds the argument count between minimum and maximum; CallText and EvaluateCall index
// their arguments without a check because of it.
struct CFunctionInfo {
    const char* name;
    Function function;
    size_t minimum;
    size_t maximum;
};

// Caps the arguments of Choose, the tested value included: 64 leave room for 31 pairs of key and
// value and a default.
constexpr size_t kMany = 64;

const CFunctionInfo kFunctions[] = {
    {"StatusText", Function::StatusText, 1, 1},
    {"Date", Function::Date, 1, 1},
    {"DateTime", Function::DateTime, 1, 1},
    {"Currency", Function::Currency, 1, 1},
    {"SignalQuality", Function::SignalQuality, 2, 2},
    {"SignalStrength", Function::SignalStrength, 1, 1},
    {"SignalNoise", Function::SignalNoise, 1, 1},
    {"IfEmpty", Function::IfEmpty, 2, 2},
    {"Unit", Function::Unit, 2, 2},
    {"Choose", Function::Choose, 2, kMany},
    {"PageNumber", Function::PageNumber, 0, 0},
    {"RecordCount", Function::RecordCount, 0, 0},
    {"GroupCount", Function::GroupCount, 0, 0},
    {"Contact", Function::Contact, 1, 1},
};

// The longest texts of the values that are no texts of the template or the table.
constexpr size_t kSignalWord = 16;
// The locale's texts are short; an amount with a longer symbol is cut to this.
constexpr size_t kCurrencyText = 256;

// The words of the property sheets for measured line values.
const char* StrengthWord(int64_t value)
{
    // Zero is taken out first, as it would otherwise fall under Marginal. The limits are
    // exclusive: 9999 is still Weak, 10000 is Acceptable.
    if (value == 0)
        return "(None)";
    if (value < 6750)
        return "Marginal";
    if (value < 10000)
        return "Weak";
    if (value < 13250)
        return "Acceptable";
    if (value < 16250)
        return "Good";
    if (value < 19750)
        return "Strong";
    return "Very Strong";
}

const char* NoiseWord(int64_t value)
{
    // The tests must stay in rising order, since a limit is also the lower end of the next word:
    // 49 is Very Quiet, 50 is Quiet. Noise Acceptable fills all 16 bytes of kSignalWord, so a
    // longer word needs that constant raised.
    if (value == 0)
        return "(None)";
    if (value < 18)
        return "Extra Quiet";
    if (value < 50)
        return "Very Quiet";
    if (value < 135)
        return "Quiet";
    if (value < 461)
        return "Noise Acceptable";
    if (value < 1390)
        return "Noisy";
    return "Bad Noise";
}

const char* QualityWord(int64_t quality, int64_t speed)
{
    // Lower quality values are better, and the limits depend on the speed: 500 is High at 14400,
    // being below 768, but Average at 9600, where it lies between 480 and 1440. A speed not listed
    // gives Marginal.
    struct CLimits {
        int64_t speed;
        int64_t high;
        int64_t average;
    };
    static const CLimits kLimits[] = {
        {14400, 768, 1024}, {12000, 1792, 2560}, {9600, 480, 1440},
        {7200, 1061, 3183}, {4800, 800, 2400},   {2400, 4700, 14100},
    };
    if (quality == 0)
        return "(None)";
    for (const CLimits& limits : kLimits) {
        if (limits.speed == speed)
            return quality < limits.high ? "High" : quality < limits.average ? "Average" : "Marginal";
    }
    return "Marginal";
}

std::string CurrencyText(const CReportValue& value)
{
    if (value.IsEmpty())
        return std::string();
    // Integer division and remainder both keep the sign, so the two parts add up for negative
    // amounts too: -150 gives -1 and -0.5, together -1.5.
    const int64_t hundredths = value.ToNumber();
    const double amount = static_cast<double>(hundredths / 100) +
                          static_cast<double>(hundredths % 100) / 100.0;
    // The locale's texts are the system's own (UTF-8 here, the ANSI code page on Windows).
    std::string text;
    CUtf8Text::AppendNative(text, Platform::CLocale::Current().FormatCurrency(amount).c_str());
    size_t length = std::min(text.size(), kCurrencyText);
    // Moves the cut back over UTF-8 continuation bytes so that no character is split: a three-byte
    // character starting at byte 255 is dropped whole and 255 bytes stay. For a text that fits,
    // length equals its size and the loop does not run.
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    text.resize(length);
    return text;
}

}  // namespace

// Children are held by value, so copying a node copies its whole subtree; the copying of CFormula
// rests on this.
struct CFormula::CNode {
    enum class Type { Text, Number, Field, Formula, Join, Call };

    Type type = Type::Text;
    std::string text;  // the text, or the field or formula name
    std::string table;
    int64_t number = 0;
    // The field index in a Field node, the formula index in a Formula node; -1 until resolved.
    int field = -1;
    BOOL dateOnly = FALSE;
    Function function = Function::IfEmpty;
    std::vector<CNode> children;
};

namespace {

using CNode = CFormula::CNode;

// Recursive descent over a text that it only refers to, so the text must outlive the parser. A
// method that fails returns false and its callers pass that straight up, which leaves the first
// error as the one reported.
class CParser {
public:
    explicit CParser(const std::string& text) : m_text(text) {}

    bool ParseAll(CNode& root, std::string& error)
    {
        SkipSpace();
        // A blank text gives the same tree as a formula of two quotes, an empty Text node;
        // CFormula::Evaluate tells the two apart by looking for a quote in the source.
        if (m_position == m_text.size()) {
            root.type = CNode::Type::Text;
            return true;
        }
        if (!ParseJoin(root))
            return Failed(error);
        SkipSpace();
        if (m_position != m_text.size()) {
            Fail("unexpected text");
            return Failed(error);
        }
        return true;
    }

private:
    bool Failed(std::string& error) const
    {
        // Positions count bytes from 0 and are reported from 1.
        error = m_error + " at character " + std::to_string(m_errorAt + 1);
        return false;
    }

    bool Fail(std::string message)
    {
        // The error is placed at the current position. Methods that have read past the start of a
        // faulty item therefore set m_position back first: IfEmpty(1) is reported at its name, not
        // behind the parenthesis.
        m_error = std::move(message);
        m_errorAt = m_position;
        return false;
    }

    void SkipSpace()
    {
        // The cast matters for UTF-8 bytes above 127: where char is signed they are negative, and
        // isspace is undefined for them.
        while (m_position < m_text.size() && isspace(static_cast<unsigned char>(m_text[m_position])))
            ++m_position;
    }

    bool ParseJoin(CNode& node)
    {
        CNode first;
        if (!ParseTerm(first))
            return false;
        SkipSpace();
        // A lone term is handed up without a Join around it and so keeps its kind: 42 stays a
        // number, while 42 + 1 becomes the text 421.
        if (m_position >= m_text.size() || m_text[m_position] != '+') {
            node = std::move(first);
            return true;
        }
        node.type = CNode::Type::Join;
        node.children.push_back(std::move(first));
        // A chain of any length becomes one node with many children, so joining adds no nesting.
        // The loop relies on the spaces before the next plus sign having been skipped.
        while (m_position < m_text.size() && m_text[m_position] == '+') {
            ++m_position;
            CNode next;
            if (!ParseTerm(next))
                return false;
            node.children.push_back(std::move(next));
            SkipSpace();
        }
        return true;
    }

    bool ParseTerm(CNode& node)
    {
        SkipSpace();
        if (m_position >= m_text.size())
            return Fail("a value is missing");
        // The first character decides the kind of term. Neither a minus sign nor an opening
        // parenthesis starts one, so numbers carry no sign and terms cannot be grouped.
        const char c = m_text[m_position];
        if (c == '"')
            return ParseText(node);
        if (c == '{')
            return ParseReference(node);
        if (isdigit(static_cast<unsigned char>(c)))
            return ParseNumber(node);
        if (isalpha(static_cast<unsigned char>(c)))
            return ParseCall(node);
        return Fail("a value is missing");
    }

    bool ParseText(CNode& node)
    {
        const size_t start = m_position++;
        node.type = CNode::Type::Text;
        while (m_position < m_text.size()) {
            const char c = m_text[m_position++];
            // A quote ends the text unless another follows at once; the pair then stands for one
            // quote. Four quotes in a row thus give a text of a single quote.
            if (c != '"') {
                node.text += c;
            } else if (m_position < m_text.size() && m_text[m_position] == '"') {
                node.text += '"';
                ++m_position;
            } else {
                return true;
            }
        }
        m_position = start;
        return Fail("a text has no closing quote");
    }

    bool ParseNumber(CNode& node)
    {
        node.type = CNode::Type::Number;
        const size_t start = m_position;
        while (m_position < m_text.size() && isdigit(static_cast<unsigned char>(m_text[m_position])))
            ++m_position;
        // Eighteen digits fit in 64 bits whatever they are, so stoll cannot throw for range below.
        // Leading zeros count as digits.
        if (m_position - start > 18) {
            m_position = start;
            return Fail("a number is too long");
        }
        node.number = std::stoll(m_text.substr(start, m_position - start));
        return true;
    }

    bool ParseReference(CNode& node)
    {
        const size_t start = m_position;
        const size_t close = m_text.find('}', start);
        if (close == std::string::npos)
            return Fail("a reference has no closing brace");
        std::string name = m_text.substr(start + 1, close - start - 1);
        m_position = close + 1;
        if (!name.empty() && name[0] == '@') {
            node.type = CNode::Type::Formula;
            node.text = name.substr(1);
        } else {
            node.type = CNode::Type::Field;
            // Only the first dot separates: {send.USER_ID} gives table send and field USER_ID. The
            // name of a formula is not split, and spaces inside the braces stay part of a name.
            const size_t dot = name.find('.');
            if (dot != std::string::npos) {
                node.table = name.substr(0, dot);
                name = name.substr(dot + 1);
            }
            node.text = name;
        }
        // A brace or quote in the name shows that the closing brace found belongs to something
        // later: in {A + {B} the name would run to A + {B. Empty names, as in {} or {@}, end here
        // too.
        if (node.text.empty() || node.text.find_first_of("{\"") != std::string::npos) {
            m_position = start;
            return Fail("a reference names nothing");
        }
        return true;
    }

    bool ParseCall(CNode& node)
    {
        const size_t start = m_position;
        // m_nesting counts the calls around this one, so the 64th nested call is accepted and the
        // 65th refused. This also bounds the recursion of the parser and of the functions that
        // walk the tree.
        if (m_nesting == CFormula::kMaximumNesting)
            return Fail("calls nested deeper than " + std::to_string(CFormula::kMaximumNesting) +
                        " levels");
        while (m_position < m_text.size() && isalnum(static_cast<unsigned char>(m_text[m_position])))
            ++m_position;
        const std::string name = m_text.substr(start, m_position - start);
        const CFunctionInfo* info = nullptr;
        for (const CFunctionInfo& candidate : kFunctions) {
            if (strcasecmp(candidate.name, name.c_str()) == 0)
                info = &candidate;
        }
        if (!info) {
            m_position = start;
            return Fail("unknown function");
        }
        node.type = CNode::Type::Call;
        node.function = info->function;
        node.text = info->name;
        SkipSpace();
        if (m_position >= m_text.size() || m_text[m_position] != '(')
            return Fail("an opening parenthesis is missing");
        ++m_position;
        SkipSpace();
        // An empty list is handled apart because ParseJoin demands a value. For the same reason a
        // comma must be followed by an argument.
        if (m_position < m_text.size() && m_text[m_position] == ')') {
            ++m_position;
        } else {
            for (;;) {
                CNode argument;
                ++m_nesting;
                const bool parsed = ParseJoin(argument);
                // Undone before the result is looked at, so that arguments side by side do not add
                // up as nesting.
                --m_nesting;
                if (!parsed)
                    return false;
                node.children.push_back(std::move(argument));
                SkipSpace();
                if (m_position < m_text.size() && m_text[m_position] == ',') {
                    ++m_position;
                    continue;
                }
                if (m_position < m_text.size() && m_text[m_position] == ')') {
                    ++m_position;
                    break;
                }
                return Fail("a closing parenthesis is missing");
            }
        }
        // Checked once the whole call has been read, so an error inside an argument is reported
        // ahead of a wrong count.
        if (node.children.size() < info->minimum || node.children.size() > info->maximum) {
            m_position = start;
            return Fail("wrong number of arguments");
        }
        return true;
    }

    const std::string& m_text;
    size_t m_position = 0;
    int m_nesting = 0;  // the calls whose arguments are being parsed
    std::string m_error;
    size_t m_errorAt = 0;
};

// Fills in the indexes depth first and stops at the first name not found; nodes visited before
// that keep their indexes. The table name is compared exactly, with regard to case, unlike
// function names.
bool ResolveNode(CNode& node, const CFormulaResolver& resolver, std::string& error)
{
    if (node.type == CNode::Type::Field) {
        if (!node.table.empty() && node.table != resolver.GetTableName()) {
            error = "unknown table " + node.table;
            return false;
        }
        node.field = resolver.FindField(node.text, node.dateOnly);
        if (node.field < 0) {
            error = "unknown field " + node.text;
            return false;
        }
    } else if (node.type == CNode::Type::Formula) {
        node.field = resolver.FindFormula(node.text);
        if (node.field < 0) {
            error = "unknown formula @" + node.text;
            return false;
        }
    }
    for (CNode& child : node.children) {
        if (!ResolveNode(child, resolver, error))
            return false;
    }
    return true;
}

bool CallsGroupCount(const CNode& node)
{
    if (node.type == CNode::Type::Call && node.function == Function::GroupCount)
        return true;
    // Arguments and joined parts are searched, but a Formula node has no children, so the formula
    // it refers to is not entered.
    for (const CNode& child : node.children) {
        if (CallsGroupCount(child))
            return true;
    }
    return false;
}

void CollectFormulas(const CNode& node, std::vector<std::string>& names)
{
    // Names are appended to what the caller passed in, and a formula referred to twice appears
    // twice.
    if (node.type == CNode::Type::Formula)
        names.push_back(node.text);
    for (const CNode& child : node.children)
        CollectFormulas(child, names);
}

// Lengths past the longest text allowed all count as one more than it.
size_t CappedText(size_t length)
{
    // Capping after each addition keeps long sums from growing without end and still shows that
    // the limit was passed: 40000 + 40000 counts as 65537.
    return std::min(length, CFormula::kMaximumText + 1);
}

size_t CallText(const CNode& node, const std::vector<CFormulaBound>& arguments)
{
    size_t longest = 0;
    // The first argument of Choose is only compared and never returned, so its length is left out.
    // The keys further on do count, which can make the bound larger than needed but not too small.
    for (size_t i = node.function == Function::Choose ? 1 : 0; i < arguments.size(); ++i)
        longest = std::max(longest, arguments[i].text);
    switch (node.function) {
    case Function::StatusText:
        return CFormulaContext::kStatusTextBound;
    case Function::Contact:
        return CFormulaContext::kContactTextBound;
    case Function::Date:
    case Function::DateTime:
        // An argument that is no date comes back as its own text, so that text's length counts
        // beside the date's.
        return std::max(arguments[0].text, CReportValue::kDateTextBound);
    case Function::Currency:
        return kCurrencyText;
    case Function::SignalQuality:
    case Function::SignalStrength:
    case Function::SignalNoise:
        return kSignalWord;
    case Function::Unit:
        return CappedText(arguments[0].text + arguments[1].text);
    case Function::IfEmpty:
    case Function::Choose:
        return longest;
    case Function::PageNumber:
    case Function::RecordCount:
    case Function::GroupCount:
        return CReportValue::kNumberTextBound;
    }
    return longest;
}

// Must allow for whatever EvaluateNode can return for the same node; a change to one calls for a
// look at the other. Lengths of joined parts add up, while depth is that of the deepest part.
CFormulaBound MeasureNode(const CNode& node, const CFormulaResolver& resolver)
{
    CFormulaBound bound;
    switch (node.type) {
    case CNode::Type::Text:
        bound.text = CappedText(node.text.size());
        break;
    case CNode::Type::Number:
        bound.text = CReportValue::kNumberTextBound;
        break;
    case CNode::Type::Field:
        bound.text = node.field < 0 ? 0 : resolver.GetFieldTextBound(node.field);
        break;
    case CNode::Type::Formula:
        if (node.field >= 0) {
            bound = resolver.GetFormulaBound(node.field);
            // The reference itself is one level on top of the formula it names: a formula of depth
            // 2 gives 3 here, and a call around the reference makes it 4.
            ++bound.depth;
        }
        break;
    case CNode::Type::Join:
        for (const CNode& child : node.children) {
            const CFormulaBound part = MeasureNode(child, resolver);
            bound.text = CappedText(bound.text + part.text);
            bound.depth = std::max(bound.depth, part.depth);
        }
        break;
    case CNode::Type::Call: {
        std::vector<CFormulaBound> arguments;
        for (const CNode& child : node.children) {
            arguments.push_back(MeasureNode(child, resolver));
            bound.depth = std::max(bound.depth, arguments.back().depth);
        }
        ++bound.depth;
        bound.text = CallText(node, arguments);
        break;
    }
    }
    return bound;
}

// Declared ahead because EvaluateCall and EvaluateNode call each other.
CReportValue EvaluateNode(const CNode& node, CFormulaContext& context);

CReportValue EvaluateCall(const CNode& node, CFormulaContext& context)
{
    std::vector<CReportValue> arguments;
    arguments.reserve(node.children.size());
    // Arguments are all evaluated before the function is looked at, so the fallback of IfEmpty and
    // the values Choose passes over are computed as well, including their calls to the context.
    for (const CNode& child : node.children)
        arguments.push_back(EvaluateNode(child, context));
    switch (node.function) {
    case Function::StatusText:
        return CReportValue::FromText(context.GetStatusText(arguments[0].ToNumber()));
    case Function::Date:
    case Function::DateTime: {
        const CReportValue& value = arguments[0];
        // Anything but a date passes through as its text. As the result is a text too, a Date
        // around a DateTime changes nothing.
        if (value.GetKind() != CReportValue::Kind::Date &&
            value.GetKind() != CReportValue::Kind::DateTime)
            return CReportValue::FromText(value.ToText());
        return CReportValue::FromText(
            CReportValue::FromDate(value.GetTime(), node.function == Function::Date).ToText());
    }
    case Function::Currency:
        return CReportValue::FromText(CurrencyText(arguments[0]));
    case Function::SignalQuality:
        return CReportValue::FromText(
            QualityWord(arguments[0].ToNumber(), arguments[1].ToNumber()));
    case Function::SignalStrength:
        return CReportValue::FromText(StrengthWord(arguments[0].ToNumber()));
    case Function::SignalNoise:
        return CReportValue::FromText(NoiseWord(arguments[0].ToNumber()));
    case Function::IfEmpty:
        // The chosen value is returned as it is and keeps its kind, so Date(IfEmpty(x, y)) still
        // receives a date.
        return arguments[0].IsEmpty() ? arguments[1] : arguments[0];
    case Function::Unit:
        if (arguments[0].IsEmpty())
            return CReportValue::FromText(std::string());
        return CReportValue::FromText(arguments[0].ToText() + arguments[1].ToText());
    case Function::Choose: {
        const std::string key = arguments[0].ToText();
        size_t i = 1;
        // Walks pairs of key and value, comparing as texts, so the number 1 matches the text "1";
        // the first match wins. With six arguments i takes 1 and 3 and stops at 5, the default.
        // With five it also stops at 5, past the end, and the result is nothing.
        for (; i + 1 < arguments.size(); i += 2) {
            if (arguments[i].ToText() == key)
                return arguments[i + 1];
        }
        return i < arguments.size() ? arguments[i] : CReportValue();
    }
    case Function::PageNumber:
        return CReportValue::FromNumber(context.GetPageNumber());
    case Function::RecordCount:
        return CReportValue::FromNumber(context.GetRecordCount());
    case Function::GroupCount:
        return CReportValue::FromNumber(context.GetGroupCount());
    case Function::Contact:
        return CReportValue::FromText(context.GetContact(arguments[0].ToText()));
    }
    return CReportValue();
}

CReportValue EvaluateNode(const CNode& node, CFormulaContext& context)
{
    switch (node.type) {
    case CNode::Type::Text:
        return CReportValue::FromText(node.text);
    case CNode::Type::Number:
        return CReportValue::FromNumber(node.number);
    case CNode::Type::Field:
        return node.field < 0 ? CReportValue() : context.GetField(node.field, node.dateOnly);
    case CNode::Type::Formula:
        return node.field < 0 ? CReportValue() : context.GetFormulaValue(node.field);
    case CNode::Type::Join: {
        std::string joined;
        for (const CNode& child : node.children)
            joined += EvaluateNode(child, context).ToText();
        return CReportValue::FromText(std::move(joined));
    }
    case CNode::Type::Call:
        return EvaluateCall(node, context);
    }
    return CReportValue();
}

}  // namespace

// m_root is set from the start, and the other methods dereference it without a test. Since copying
// is declared, the class has no implicit move that could leave it null.
CFormula::CFormula() : m_root(std::make_unique<CNode>()) {}

// Defined here, where CNode is complete, as the unique_ptr must be able to delete it.
CFormula::~CFormula() = default;

// Copies the tree with its resolved indexes, so a copy can be evaluated at once against the same
// resolver's fields and formulas.
CFormula::CFormula(const CFormula& other)
    : m_text(other.m_text), m_line(other.m_line), m_root(std::make_unique<CNode>(*other.m_root))
{
}

CFormula& CFormula::operator=(const CFormula& other)
{
    if (this != &other) {
        m_text = other.m_text;
        m_line = other.m_line;
        m_root = std::make_unique<CNode>(*other.m_root);
    }
    return *this;
}

BOOL CFormula::Parse(const std::string& text, std::string& error)
{
    // Parsing goes into a local tree, so a failure leaves the earlier text and tree as they were.
    // After a success the indexes are all -1 again and Resolve must be called anew.
    CNode root;
    CParser parser(text);
    if (!parser.ParseAll(root, error))
        return FALSE;
    m_text = text;
    *m_root = std::move(root);
    return TRUE;
}

BOOL CFormula::Resolve(const CFormulaResolver& resolver, std::string& error)
{
    return ResolveNode(*m_root, resolver, error) ? TRUE : FALSE;
}

BOOL CFormula::UsesGroupCount() const
{
    return CallsGroupCount(*m_root) ? TRUE : FALSE;
}

void CFormula::GetFormulaReferences(std::vector<std::string>& names) const
{
    CollectFormulas(*m_root, names);
}

CFormulaBound CFormula::Measure(const CFormulaResolver& resolver) const
{
    return MeasureNode(*m_root, resolver);
}

CReportValue CFormula::Evaluate(CFormulaContext& context) const
{
    // A blank formula gives an empty CReportValue, whereas one written as two quotes has a quote
    // in m_text and gives an empty text.
    if (m_root->type == CNode::Type::Text && m_root->text.empty() && m_text.find('"') == std::string::npos)
        return CReportValue();
    return EvaluateNode(*m_root, context);
}
