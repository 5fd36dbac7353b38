// The Section interface: typed getters with logged defaults, paths, names
// and children, and the setters with the read-only rule.
#include <optional>
#include <string_view>

#include "ConfigTestSupport.h"
#include "utils/config/Symbols.h"

using namespace config_testing;

namespace {

// Values chosen around the integer limits: 1e10 is refused by GetInt but taken by GetLong, 1e30
// fits neither, and the 3e9 in "wide" does not fit an int. "empty" is an array with no numbers,
// and "Plain" is a section with no value.
const char* const settings =
    "NT = 1e6\n"
    "exact = 1000000\n"
    "big = 1e10\n"
    "huge = 1e30\n"
    "frac = 2.5\n"
    "neg = -7.9\n"
    "zero = 0\n"
    "s = \"text\"\n"
    "arr = [1, 2, 3]\n"
    "wide = [1, 3e9]\n"
    "empty = []\n"
    "Plain { x = 1 }\n";

// Each test starts from the settings above, read fresh, with the traces of that read cleared.
class Getters : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        config_ = read_text(settings);
        ASSERT_NE(config_, nullptr);
        // Drops what the read itself traced, so each test compares only the messages from its own
        // calls.
        captured().clear();
    }
    // Returns the traces of one level and then clears the whole capture, all levels included.
    // Tests that need two levels call traces() first for one level and take_traces() last for the
    // other.
    std::vector<std::string> take_traces(int level) {
        std::vector<std::string> lines = traces(level);
        captured().clear();
        return lines;
    }
    std::unique_ptr<Config> config_;
};

// A missing key, a string or a plain section makes every getter return false, keep the caller's
// value and warn "default value" in that getter's own format: a double as 1.500000e+00, a bool as
// TRUE or FALSE. A node that exists but holds no number also warns "non-numeric data found" before
// the default line.
TEST_F(Getters, MissingKeysKeepTheDefaultAndLogIt) {
    double d = 1.5;
    int i = -3;
    long l = 42;
    bool b = true;
    EXPECT_FALSE(config_->GetDouble(d, "missing"));
    EXPECT_FALSE(config_->GetInt(i, "missing"));
    EXPECT_FALSE(config_->GetLong(l, "missing"));
    EXPECT_FALSE(config_->GetBool(b, "missing"));
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(i, -3);
    EXPECT_EQ(l, 42);
    EXPECT_TRUE(b);
    EXPECT_EQ(take_traces(Msgtype::warning), std::vector<std::string>({
                                                 "section 'missing': default value 1.500000e+00",
                                                 "section 'missing': default value -3",
                                                 "section 'missing': default value 42",
                                                 "section 'missing': default value TRUE",
                                             }));
    b = false;
    EXPECT_FALSE(config_->GetBool(b, "s"));
    EXPECT_EQ(take_traces(Msgtype::warning), std::vector<std::string>({
                                                 "section 's': non-numeric data found",
                                                 "section 's': default value FALSE",
                                             }));
    EXPECT_FALSE(config_->GetDouble(d, "Plain"));
    EXPECT_EQ(take_traces(Msgtype::warning), std::vector<std::string>({
                                                 "section 'Plain': non-numeric data found",
                                                 "section 'Plain': default value 1.500000e+00",
                                             }));
}

TEST_F(Getters, AMissingNameIsTracedAtTheLookupLevel) {
    double d = 0;
    config_->GetDouble(d, "Plain.y");
    // A name that cannot be found is traced one level above debug, not as a warning.
    EXPECT_EQ(traces(Msgtype::debug + 1), std::vector<std::string>({"section 'Plain': cannot find subsection: 'y'"}));
}

// An array with no numbers counts as numeric with zero elements. Single-value getters then act as
// if the key were missing, while GetString gives "" rather than the null a missing key gives.
TEST_F(Getters, EmptyArraysReadLikeMissingKeys) {
    double d = 4;
    int i = 4;
    EXPECT_FALSE(config_->GetDouble(d, "empty"));
    EXPECT_FALSE(config_->GetInt(i, "empty"));
    EXPECT_EQ(d, 4);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(take_traces(Msgtype::warning), std::vector<std::string>({
                                                 "section 'empty': default value 4.000000e+00",
                                                 "section 'empty': default value 4",
                                             }));
    EXPECT_EQ(config_->GetType("empty"), SectionKind::numeric);
    EXPECT_EQ(config_->GetDoubles(nullptr, 0, "empty"), 0);
    EXPECT_STREQ(config_->GetString("empty"), "");
}

// Integer getters convert the stored double, not its text, so "1e6" gives 1000000. A fraction is
// truncated toward zero with a warning: -7.9 gives -7. A value out of range traces an error, keeps
// the default and also logs that default. An array gives its first element.
TEST_F(Getters, IntegersReadTheNumberNotItsText) {
    struct Case {
        const char* path;
        bool ok;
        long value;  // the result, or the default kept
        std::vector<std::string> warnings;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"NT", true, 1000000, {}, {}},
        {"exact", true, 1000000, {}, {}},
        {"big", true, 10000000000L, {}, {}},
        {"arr", true, 1, {}, {}},
        {"frac", true, 2, {"section 'frac': value 2.5 is not an integer: its whole part 2 is taken"}, {}},
        {"neg", true, -7, {"section 'neg': value -7.9 is not an integer: its whole part -7 is taken"}, {}},
        {"huge", false, -1, {"section 'huge': default value -1"}, {"section 'huge': value 1e+30 is out of the integer range"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // -1 marks an unwritten value and is also the default expected for "huge".
        long value = -1;
        EXPECT_EQ(config_->GetLong(value, c.path), c.ok);
        EXPECT_EQ(value, c.value);
        // The warnings are read without clearing; take_traces on the next line clears both levels.
        EXPECT_EQ(traces(Msgtype::warning), c.warnings);
        EXPECT_EQ(take_traces(Msgtype::error), c.errors);
    }
}

// GetInt refuses 1e10 that GetLong accepts. GetInts checks only the elements it copies: with room
// for 3 it reaches 3e9, copies nothing and returns 0, while with room for 1 it reads just the 1.
TEST_F(Getters, IntsTruncateAndRefuseWhatDoesNotFit) {
    int value = 0;
    EXPECT_TRUE(config_->GetInt(value, "neg"));
    EXPECT_EQ(value, -7);
    EXPECT_TRUE(config_->GetInt(value, "NT"));
    EXPECT_EQ(value, 1000000);
    value = 5;
    EXPECT_FALSE(config_->GetInt(value, "big"));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(traces(Msgtype::error), std::vector<std::string>({"section 'big': value 1e+10 is out of the integer range"}));
    EXPECT_EQ(take_traces(Msgtype::warning), std::vector<std::string>({"section 'big': default value 5"}));

    int out[3] = {9, 9, 9};
    EXPECT_EQ(config_->GetInts(out, 3, "wide"), 0);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(take_traces(Msgtype::error), std::vector<std::string>({"section 'wide': value 3e+09 is out of the integer range"}));
    EXPECT_EQ(config_->GetInts(out, 1, "wide"), 1);  // only what is read must fit
    EXPECT_EQ(out[0], 1);
}

// Any nonzero number, -7.9 included, gives true and zero gives false; GetDouble on an array gives
// its first element.
TEST_F(Getters, BoolsAndDoubles) {
    bool flag = true;
    EXPECT_TRUE(config_->GetBool(flag, "zero"));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(config_->GetBool(flag, "neg"));
    EXPECT_TRUE(flag);
    double d = 0;
    EXPECT_TRUE(config_->GetDouble(d, "arr"));
    EXPECT_EQ(d, 1);
}

// With a null buffer and a size of 0, GetDoubles returns the element count, so 3 here. A negative
// size, a string or a missing key gives 0. GetInts with a size of 0 or a null buffer returns 0
// instead. Elements past the count are left as they were, so five[3] and five[4] keep 7.
TEST_F(Getters, ArraysAreCopiedUpToTheBufferSize) {
    EXPECT_EQ(config_->GetDoubles(nullptr, 0, "arr"), 3);
    double two[2] = {0, 0};
    EXPECT_EQ(config_->GetDoubles(two, 2, "arr"), 2);
    EXPECT_EQ(two[1], 2);
    double three[3] = {};
    EXPECT_EQ(config_->GetDoubles(three, 0, "arr"), 3);  // max 0 counts
    EXPECT_EQ(config_->GetDoubles(three, -1, "arr"), 0);
    EXPECT_EQ(config_->GetDoubles(three, 3, "s"), 0);
    EXPECT_EQ(config_->GetDoubles(three, 3, "missing"), 0);

    int five[5] = {7, 7, 7, 7, 7};
    EXPECT_EQ(config_->GetInts(five, 5, "arr"), 3);
    EXPECT_EQ(five[2], 3);
    EXPECT_EQ(five[3], 7);
    EXPECT_EQ(five[4], 7);
    EXPECT_EQ(config_->GetInts(five, 0, "arr"), 0);
    EXPECT_EQ(config_->GetInts(nullptr, 3, "arr"), 0);
    // The check passes when nothing was captured at all, or when what was captured holds no
    // warning.
    EXPECT_TRUE(captured().empty() || traces(Msgtype::warning).empty());
}

// GetString gives the literal of a single number, "" for an array and null for a plain or missing
// node; GetType reports a missing path as plain.
TEST_F(Getters, StringsTypesAndComments) {
    EXPECT_STREQ(config_->GetString("s"), "text");
    EXPECT_STREQ(config_->GetString("NT"), "1e6");
    EXPECT_STREQ(config_->GetString("arr"), "");
    EXPECT_EQ(config_->GetString("Plain"), nullptr);
    EXPECT_EQ(config_->GetString("missing"), nullptr);
    EXPECT_EQ(config_->GetType("s"), SectionKind::string);
    EXPECT_EQ(config_->GetType("Plain"), SectionKind::plain);
    EXPECT_EQ(config_->GetType("missing"), SectionKind::plain);
}

// Blanks around a path and a trailing '.' are accepted. A null or empty path names the root, which
// is called "t" after the file. An empty segment in the middle is reported with the same message
// as a leading '.', and a path of blanks alone counts as an unknown symbol.
TEST_F(Getters, PathsAndTheirErrors) {
    struct Case {
        const char* path;
        const char* found;  // name of the node found, or null
        const char* error;  // the path error traced, or null
    };
    const Case cases[] = {
        {"Plain.x", "x", nullptr},
        {"  Plain.x  ", "x", nullptr},
        {"Plain.x.", "x", nullptr},
        {"", "t", nullptr},
        {nullptr, "t", nullptr},
        {"1Plain", nullptr, "section cannot begin with number"},
        {".Plain", nullptr, "path cannot begin with '.'"},
        {"Plain..x", nullptr, "path cannot begin with '.'"},
        {"Plain.1", nullptr, "section cannot begin with number"},
        {"Plain x", nullptr, "unknown symbol in the path"},
        {"   ", nullptr, "unknown symbol in the path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path != nullptr ? c.path : "(null)");
        // With index -1, GetName gives the name of the node at the path itself; an index of 0 or
        // more names a child, as in ChildrenInFileOrder.
        const char* name = config_->GetName(c.path, -1);
        if (c.found != nullptr) EXPECT_STREQ(name, c.found);
        else EXPECT_EQ(name, nullptr);
        const std::vector<std::string> errors = take_traces(Msgtype::error);
        if (c.error != nullptr) EXPECT_EQ(errors, std::vector<std::string>{c.error});
        else EXPECT_TRUE(errors.empty());
    }
}

// parse returns the words of cursor one at a time and advances it past each. With '\0' as the
// separator, words break at blanks and punctuation such as '+' and ','; letters, digits, '_' and
// the high bytes shown stay in words. With any other separator only that character breaks words,
// so "x y" stays one word. Empty words are skipped, and an embedded NUL ends the text.
TEST(Symbols, ParseSplitsTextIntoWords) {
    struct Case {
        std::string text;
        char separator;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"Calculation.contacts.range", '\0', {"Calculation", "contacts", "range"}},
        {"  a1 +b_2 ,, \xC0\xE1 ", '\0', {"a1", "b_2", "\xC0\xE1"}},
        {"a.b..c.", '.', {"a", "b", "c"}},
        {"x y,z", ',', {"x y", "z"}},
        {"..", '.', {}},
        {"", '\0', {}},
        {std::string("one\0two", 7), '\0', {"one"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string_view cursor = c.text;
        std::vector<std::string> words;
        while (const std::optional<std::string_view> word = Symbols::parse(cursor, c.separator))
            words.emplace_back(*word);
        EXPECT_EQ(words, c.words);
        // Once the text is used up, further calls keep returning nothing.
        EXPECT_FALSE(Symbols::parse(cursor, c.separator).has_value());  // nothing left stays nothing
    }
}

// GetSecNum gives the number of children: 12 at the root, 0 for a leaf and -1 for a missing path.
// Children keep file order, and an index one past the end gives null. A child that GetSection
// returns shares the config's root.
TEST_F(Getters, ChildrenInFileOrder) {
    const int count = config_->GetSecNum("");
    ASSERT_EQ(count, 12);
    EXPECT_STREQ(config_->GetName("", 0), "NT");
    EXPECT_STREQ(config_->GetName("", 11), "Plain");
    EXPECT_EQ(config_->GetName("", 12), nullptr);
    EXPECT_EQ(config_->GetSecNum("Plain"), 1);
    EXPECT_EQ(config_->GetSecNum("Plain.x"), 0);
    EXPECT_EQ(config_->GetSecNum("missing"), -1);
    Section* x = config_->GetSection("Plain", 0);
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(x->GetName("", -1), "x");
    EXPECT_EQ(x->GetRoot(), config_->GetRoot());
    EXPECT_EQ(config_->GetSection("Plain", 1), nullptr);
    EXPECT_EQ(config_->GetSection("missing", -1), nullptr);
}

class Setters : public ConfigTest {};

// SetString creates every missing section on the path, appended after the existing children; "New"
// takes index 2 and the section made in between is plain. A path that fails validation creates
// nothing, not even its valid first part "c".
TEST_F(Setters, CreateMissingSectionsAfterTheExistingOnes) {
    const auto config = read_text("a = 1\nb = 2\n");
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->SetString("value", "New.Sub.key"));
    EXPECT_EQ(config->GetSecNum(""), 3);
    EXPECT_STREQ(config->GetName("", 2), "New");
    EXPECT_EQ(render(*config, "New.Sub.key"), "s:value");
    EXPECT_EQ(config->GetType("New.Sub"), SectionKind::plain);
    // An invalid path creates nothing.
    EXPECT_FALSE(config->SetDouble(1, "c..d"));
    EXPECT_EQ(config->GetSecNum("c"), -1);
    EXPECT_FALSE(config->SetDouble(1, "c.1d"));
    EXPECT_EQ(config->GetSecNum("c"), -1);
}

// SetDouble replaces the literal, so GetString shows 7.25. SetDoubles with a count of 0 makes an
// empty numeric array, while SetInts with a count of 0 fails. A same-line comment keeps only its
// text up to the first line feed, and a comment above a node gets a line feed added at its end.
TEST_F(Setters, SetValuesOfEveryKind) {
    const auto config = read_text("x = 5\n");
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->SetDouble(7.25, "x"));
    EXPECT_STREQ(config->GetString("x"), "7.25");  // no stale literal
    const double numbers[] = {1, 2};
    EXPECT_TRUE(config->SetDoubles(numbers, 2, "arr"));
    EXPECT_EQ(render(*config, "arr"), "n:1,2");
    EXPECT_TRUE(config->SetDoubles(nullptr, 0, "none"));
    EXPECT_EQ(render(*config, "none"), "n:");
    const int ints[] = {3, 4, 5};
    EXPECT_TRUE(config->SetInts(ints, 3, "ints"));
    EXPECT_EQ(render(*config, "ints"), "n:3,4,5");
    EXPECT_FALSE(config->SetInts(ints, 0, "ints"));
    EXPECT_TRUE(config->SetInt(-2, "i"));
    EXPECT_EQ(render(*config, "i"), "n:-2");
    EXPECT_TRUE(config->SetString("s", "x"));
    EXPECT_EQ(render(*config, "x"), "s:s");
    EXPECT_TRUE(config->SetComment("first\nsecond", "x", true));
    EXPECT_STREQ(config->GetComment("x", true), "first");
    EXPECT_TRUE(config->SetComment("above", "x", false));
    EXPECT_STREQ(config->GetComment("x", false), "above\n");
}

// Every setter fails on a read-only config. In mode 0 nothing is traced. In mode 1 each refusal
// traces one error naming the root "t" and the key or the comment. Keys that do not exist (y, z)
// are refused too and are not created, and x keeps its value.
TEST_F(Setters, ReadOnlyNodesRefuseAndTellOnlyWhenAsked) {
    write("t.cfg", "x = 1\n");
    const auto config = read("t", ConfMode::read_only);
    ASSERT_NE(config, nullptr);
    Parser::set_mode(0);
    captured().clear();
    EXPECT_FALSE(config->SetDouble(2, "x"));
    EXPECT_TRUE(captured().empty());
    Parser::set_mode(1);
    EXPECT_FALSE(config->SetString("v", "x"));
    // The temporary array lives until the end of the full expression, so its one int stays valid
    // for the call.
    EXPECT_FALSE(config->SetInts(std::array<int, 1>{1}.data(), 1, "y"));
    EXPECT_FALSE(config->SetLink("x", "z"));
    EXPECT_FALSE(config->SetComment("c", "x", false));
    EXPECT_EQ(traces(Msgtype::error), std::vector<std::string>({
                                          "section 't' is 'read-only', cannot set parameter: x",
                                          "section 't' is 'read-only', cannot set parameter: y",
                                          "section 't' is 'read-only', cannot set parameter: z",
                                          "section 't' is 'read-only', cannot set comment 'c'",
                                      }));
    EXPECT_EQ(render(*config, "x"), "n:1");
    EXPECT_EQ(config->GetSecNum(""), 1);
}

}  // namespace
