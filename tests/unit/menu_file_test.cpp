/*
 * Tests the text form of a menu file. FormatMenuText writes entries as one XML document with no
 * line breaks, and ParseMenuText reads such text into a clsMenuItems collection. The parse returns
 * a report with added, altered and skipped counts and a wellFormed flag. Local helpers build
 * entries, run a save-then-open round trip through the Windows-1252 code page, and compare every
 * field. The cases cover exact output and escaping, what survives a round trip, how odd or broken
 * input is read or refused, and that very large or very deeply nested files are read whole.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/code_page.h"
#include "model/menu_file.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Builds an unstored entry whose key is always M followed by the id, so a test that needs another
// key overwrites Menu_Key afterwards, as the negative-id test does.
MenuItemPtr Entry(int32_t id, std::string parent, std::string caption, std::string path, int32_t type,
                  std::string image = {}) {
    auto e = std::make_shared<clsMenuItem>();
    e->Menu_ID = id;
    e->Menu_Key = "M" + std::to_string(id);
    e->Parant_Menu = std::move(parent);
    e->Caption = std::move(caption);
    e->FilePath = std::move(path);
    e->FileType = type;
    e->Image = std::move(image);
    return e;
}

// Writes the entries the way a save does and reads the file back the way an open does.
std::vector<MenuItemPtr> RoundTrip(const std::vector<MenuItemPtr>& entries) {
    Windows1252 cp;
    const auto bytes = cp.Encode(FormatMenuText(entries, cp));
    EXPECT_TRUE(bytes.has_value()) << "the formatted text must encode without loss";
    clsMenuItems items;
    // value_or lets a failed encode still reach the parse, with empty text, so the callers' size
    // checks fail instead of the empty optional being read.
    ParseMenuText(cp.Decode(bytes.value_or("")), items);
    std::vector<MenuItemPtr> read;
    // Ids gives the keys in stored order, so read[i] lines up with entries[i] only while the
    // parser stores entries in file order.
    for (const auto& key : items.Ids()) read.push_back(items.MenuItem(key));
    return read;
}

// One expectation per stored field, so a failure names the exact field that changed.
void ExpectSameEntry(const clsMenuItem& a, const clsMenuItem& b) {
    EXPECT_EQ(a.Menu_ID, b.Menu_ID);
    EXPECT_EQ(a.Menu_Key, b.Menu_Key);
    EXPECT_EQ(a.Parant_Menu, b.Parant_Menu);
    EXPECT_EQ(a.Image, b.Image);
    EXPECT_EQ(a.FilePath, b.FilePath);
    EXPECT_EQ(a.FileType, b.FileType);
    EXPECT_EQ(a.Caption, b.Caption);
}

// Walks the keys of items in stored order and takes each caption from lookup; every caller passes
// the same collection for both.
std::vector<std::string> Captions(const clsMenuItems& items, clsMenuItems& lookup) {
    std::vector<std::string> captions;
    for (const auto& key : items.Ids()) captions.push_back(lookup.MenuItem(key)->Caption);
    return captions;
}

// Parses into a fresh collection and returns its captions in file order; the parse report is
// discarded.
std::vector<std::string> ReadCaptions(std::string_view text) {
    clsMenuItems items;
    ParseMenuText(text, items);
    return Captions(items, items);
}

}  // namespace

// The writer puts no whitespace between elements and writes the attributes in a fixed order: id,
// key, parent, image, FilePath, FileType. The caption is the element's text, and an empty image is
// still written as an empty attribute.
TEST(MenuFileText, TwoEntriesAreWrittenExactly) {
    Windows1252 cp;
    const auto text = FormatMenuText(
        {Entry(1, "M0", "Projects", "C:\\Projects\\", 1, "C:\\Pics\\p.ico"), Entry(2, "M1", "Web", "http://example.com/", 2)}, cp);
    EXPECT_EQ(text,
              "<menus>"
              "<Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"C:\\Pics\\p.ico\" FilePath=\"C:\\Projects\\\" FileType=\"1\">Projects</Menu>"
              "<Menu id=\"2\" key=\"M2\" parent=\"M1\" image=\"\" FilePath=\"http://example.com/\" FileType=\"2\">Web</Menu>"
              "</menus>");
}

// With nothing to write, the root is written in its self-closing form rather than as an open and
// close pair.
TEST(MenuFileText, NoEntriesGiveTheEmptyElement) {
    EXPECT_EQ(FormatMenuText({}, Windows1252()), "<menus/>");
}

// An empty caption gives a self-closing Menu element; the id keeps its sign, and the key set by
// hand is written as given.
TEST(MenuFileText, NegativeIdsAndEmptyCaptionsAreWrittenPlainly) {
    auto e = Entry(-3, "M0", "", "", 0);
    e->Menu_Key = "M-3";
    EXPECT_EQ(FormatMenuText({e}, Windows1252()),
              "<menus><Menu id=\"-3\" key=\"M-3\" parent=\"M0\" image=\"\" FilePath=\"\" FileType=\"0\"/></menus>");
}

// In attribute values the double quote, ampersand and angle brackets are all escaped. In the
// caption text only the ampersand and angle brackets are, and the quotes stay literal.
TEST(MenuFileText, ReservedCharactersAreEscaped) {
    auto e = Entry(1, "M0", "Tom & Jerry <3 \"x\" > y", "C:\\a\"b&c<d>.txt", 0, "C:\\\"&<>.ico");
    EXPECT_EQ(FormatMenuText({e}, Windows1252()),
              "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"C:\\&quot;&amp;&lt;&gt;.ico\" "
              "FilePath=\"C:\\a&quot;b&amp;c&lt;d&gt;.txt\" FileType=\"0\">Tom &amp; Jerry &lt;3 \"x\" &gt; y</Menu></menus>");
}

// Each entry tests something a reader could lose: quotes and markup characters, leading and
// trailing spaces, a caption of spaces only, carriage returns, line feeds and tabs, text that
// looks like CDATA or an entity, an empty caption, and characters inside and outside the code
// page.
TEST(MenuFileText, EveryFieldSurvivesASaveAndALoad) {
    const std::vector<MenuItemPtr> entries = {
        Entry(1, "M0", "Tom & Jerry <3 \"quoted\" > 'single'", "C:\\a\"b&c<d>'e.txt", 0, "C:\\p&q<\".bmp"),
        Entry(2, "M1", "  padded caption  ", "\\\\server\\share\\", 1),
        Entry(3, "M1", "   ", "", 2),
        Entry(4, "M0", "line one\r\nline two\ttabbed\rend\n", "C:\\with\ttab\nand line", 0),
        Entry(5, "M0", "<![CDATA[ not cdata ]]> &amp; literally", "a]]>b", 0),
        Entry(6, "M0", "", "", 0),
        Entry(7, "M0", "Café € œ Ÿ \xC2\x81 ÿ", "C:\\Bücher\\€.txt", 1),
        Entry(8, "M0", "Ā 中文 \xF0\x9F\x98\x80 Ω", "C:\\Ā\\中文\\\xF0\x9F\x98\x80.txt", 0, "C:\\Ω.ico"),
    };
    const auto read = RoundTrip(entries);
    // ASSERT stops here on a size mismatch, since the loop below indexes both vectors by position.
    ASSERT_EQ(read.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Labels any failure with the entry's key, so one bad entry among eight is easy to find.
        SCOPED_TRACE(entries[i]->Menu_Key);
        ExpectSameEntry(*read[i], *entries[i]);
    }
}

// A character the code page cannot hold is written as a hexadecimal character reference, while one
// it can hold is written as itself, so the whole text then encodes without loss.
TEST(MenuFileText, CharactersOutsideTheCodePageAreWrittenAsReferences) {
    Windows1252 cp;
    const auto text = FormatMenuText({Entry(1, "M0", "é Ā 中 \xF0\x9F\x98\x80", "", 0)}, cp);
    EXPECT_THAT(text, ::testing::HasSubstr(">é &#x100; &#x4E2D; &#x1F600;</Menu>"));
    EXPECT_TRUE(cp.Encode(text).has_value());
}

TEST(MenuFileText, ControlCharactersXmlCannotCarryAreDropped) {
    // Control characters that XML forbids are dropped across the save and open, so only the
    // letters come back.
    const auto read = RoundTrip({Entry(1, "M0", std::string("a\x01") + "b\x1F" + "c", "", 0)});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->Caption, "abc");
}

// What XML cannot carry is read as the writer would write it: a key with a form feed (or a
// reference to one, or to half a surrogate pair) would otherwise become another key at the next
// save, perhaps another entry's. The report tells the document that the file said more.
TEST(MenuFileText, CharactersXmlCannotCarryAreLeftOutWhenReadAndReported) {
    clsMenuItems items;
    const auto report = ParseMenuText(
        "<menus><Menu id=\"1\" key=\"M\x0C\x31\" parent=\"M0\" image=\"\" FilePath=\"C:\\a&#1;b\" FileType=\"0\">"
        "x&#xD800;y</Menu><Menu id=\"2\" key=\"M2\" parent=\"M1\" image=\"\" FilePath=\"\" FileType=\"0\">"
        "plain \xEF\xBF\xBD</Menu></menus>",
        items);
    // Both entries are added, but only the first had characters left out, in its key, path and
    // caption. It counts once as altered, so three changed fields in one entry still give 1.
    EXPECT_EQ(report.added, 2);
    EXPECT_EQ(report.altered, 1);
    // With the form feed left out, the key reads as M1, the key the next save would write.
    ASSERT_TRUE(items.MenuItem("M1"));
    // A reference to a forbidden character in an attribute is dropped, just as a literal one would
    // be.
    EXPECT_EQ(items.MenuItem("M1")->FilePath, "C:\\ab");
    // The text on either side of the dropped reference is joined with nothing between.
    EXPECT_EQ(items.MenuItem("M1")->Caption, "xy");
    EXPECT_EQ(items.MenuItem("M2")->Caption, "plain \xEF\xBF\xBD") << "a real U+FFFD stays";
}

// Each variant differs from the compact form only in ways the reader must ignore: line breaks and
// indentation, single-quoted attributes, a declaration naming another encoding, comments, a
// DOCTYPE, a differently named root, attribute order, CDATA sections and child elements whose text
// joins the caption.
TEST(MenuFileText, LayoutAndPrologDoNotChangeWhatIsRead) {
    const std::string compact =
        "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"C:\\\" FileType=\"0\">One</Menu>"
        "<Menu id=\"2\" key=\"M2\" parent=\"M1\" image=\"\" FilePath=\"x\" FileType=\"2\">Two</Menu></menus>";
    const std::vector<std::string> variants = {
        compact,
        "<menus>\r\n  <Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"C:\\\" FileType=\"0\">One</Menu>\r\n"
        "\t<Menu   id='2' key='M2'\n parent='M1' image='' FilePath='x' FileType='2'>Two</Menu>\r\n</menus>\r\n",
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<!-- saved by hand -->\n" + compact,
        "<!DOCTYPE menus>" + compact + "<!-- trailing -->",
        "<Menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" FilePath=\"C:\\\" image=\"\" FileType=\"0\">O<![CDATA[n]]>e</Menu>"
        "<!-- between --><Menu FileType=\"2\" FilePath=\"x\" image=\"\" parent=\"M1\" key=\"M2\" id=\"2\">T<b>w</b>o</Menu></Menus>",
    };
    clsMenuItems expected;
    // The expected entries come from parsing the compact text itself, so the variants are checked
    // against it and not against fixed values. The size check guards against both reading as
    // empty.
    ParseMenuText(compact, expected);
    ASSERT_EQ(expected.Ids().size(), 2u);
    for (const auto& text : variants) {
        SCOPED_TRACE(text);
        clsMenuItems items;
        const auto report = ParseMenuText(text, items);
        EXPECT_TRUE(report.wellFormed);
        // Stops this variant before the lookups below would dereference entries that are missing.
        ASSERT_THAT(items.Ids(), ElementsAre("M1", "M2"));
        for (const auto& key : items.Ids()) ExpectSameEntry(*items.MenuItem(key), *expected.MenuItem(key));
    }
}

// A later element with a key already stored is counted as skipped and does not replace or move the
// first one.
TEST(MenuFileText, RepeatedKeysKeepTheFirst) {
    clsMenuItems items;
    const auto report = ParseMenuText(
        "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"\" FileType=\"0\">first</Menu>"
        "<Menu id=\"2\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"\" FileType=\"0\">second</Menu>"
        "<Menu id=\"3\" key=\"M3\" parent=\"M0\" image=\"\" FilePath=\"\" FileType=\"0\">third</Menu></menus>",
        items);
    EXPECT_THAT(Captions(items, items), ElementsAre("first", "third"));
    EXPECT_EQ(report.added, 2);
    EXPECT_EQ(report.skipped, 1);
}

// Seven elements are refused: no id, no key, an id that is not a number, a FileType that is not a
// number, an id beyond the 32-bit range, the root's key M0 and an empty key. Three are kept: one
// with spaces around its id and a plus sign on its type, one with another element name, and one
// with no FileType.
TEST(MenuFileText, UnusableElementsAreSkippedAndTheRestKept) {
    const std::string text =
        "<menus>"
        "<Menu key=\"M1\" parent=\"M0\" FileType=\"0\">no id</Menu>"
        "<Menu id=\"2\" parent=\"M0\" FileType=\"0\">no key</Menu>"
        "<Menu id=\"x3\" key=\"M3\" parent=\"M0\" FileType=\"0\">id not a number</Menu>"
        "<Menu id=\"4\" key=\"M4\" parent=\"M0\" FileType=\"folder\">type not a number</Menu>"
        "<Menu id=\"99999999999\" key=\"M5\" parent=\"M0\" FileType=\"0\">id too large</Menu>"
        "<Menu id=\"0\" key=\"M0\" parent=\"M0\" FileType=\"0\">the root's key</Menu>"
        "<Menu id=\"7\" key=\"\" parent=\"M0\" FileType=\"0\">empty key</Menu>"
        "<Menu id=\" 8 \" key=\"M8\" FileType=\"+1\">kept: padded numbers, missing texts</Menu>"
        "plain text between"
        "<Other id=\"9\" key=\"M9\" parent=\"M8\" image=\"\" FilePath=\"\" FileType=\"0\">kept: any name</Other>"
        "<Menu id=\"-2\" key=\"M-2\" parent=\"M0\">kept: no type</Menu>"
        "</menus>";
    clsMenuItems items;
    const auto report = ParseMenuText(text, items);
    // Text between elements is ignored, and the kept entries stay in file order.
    EXPECT_THAT(items.Ids(), ElementsAre("M8", "M9", "M-2"));
    EXPECT_EQ(report.skipped, 7);
    const auto padded = items.MenuItem("M8");
    EXPECT_EQ(padded->Menu_ID, 8);
    EXPECT_EQ(padded->FileType, 1);
    // Missing parent and FilePath attributes read as empty strings, not as the root's key.
    EXPECT_EQ(padded->Parant_Menu, "");
    EXPECT_EQ(padded->FilePath, "");
    // A missing FileType reads as 0.
    EXPECT_EQ(items.MenuItem("M-2")->FileType, 0);
}

TEST(MenuFileText, TextThatIsNotXmlGivesNoEntries) {
    // Each text must report not well formed and store nothing. The last one is built with an
    // explicit length, so its embedded NUL is part of the string instead of ending it.
    for (const std::string& text : std::vector<std::string>{
             "",
             "   ",
             "not xml at all",
             "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"\" FileType=\"0\">ok</Menu>",  // unclosed
             std::string("<menus>\0</menus>", 16),
         }) {
        SCOPED_TRACE(text);
        clsMenuItems items;
        EXPECT_FALSE(ParseMenuText(text, items).wellFormed);
        EXPECT_THAT(items.Ids(), IsEmpty());
    }
}

TEST(MenuFileText, AnEmptyMenuReadsAsNoEntries) {
    // The self-closing root, an empty pair and a pair holding only a line break are all well
    // formed and give no entries.
    for (const std::string& text : std::vector<std::string>{"<menus/>", "<menus></menus>", "<menus>\r\n</menus>"}) {
        clsMenuItems items;
        EXPECT_TRUE(ParseMenuText(text, items).wellFormed);
        EXPECT_THAT(items.Ids(), IsEmpty());
    }
}

// An id of INT_MAX is accepted, and the entry after it is still read.
TEST(MenuFileText, TheLargestIdDoesNotStopTheRestOfTheFile) {
    EXPECT_THAT(ReadCaptions("<menus><Menu id=\"2147483647\" key=\"M2147483647\" parent=\"M0\">top</Menu>"
                             "<Menu id=\"3\" key=\"M3\" parent=\"M0\">after</Menu></menus>"),
                ElementsAre("top", "after"));
}

TEST(MenuFileText, ReadsIntoTheProgramCollection) {
    // CreateMenuItems replaces the program-wide collection, and the one-argument ParseMenuText
    // reads into it. The next id is then 5, one above the stored 4.
    CreateMenuItems();
    ParseMenuText("<menus><Menu id=\"4\" key=\"M4\" parent=\"M0\">four</Menu></menus>");
    ASSERT_TRUE(gMenuItems->MenuItem("M4"));
    EXPECT_EQ(gMenuItems->NewMenu()->Menu_ID, 5);
}

TEST(MenuFileText, TenThousandEntriesRoundTrip) {
    std::vector<MenuItemPtr> entries;
    // Entry i hangs under M(i/2), so the entries form a binary tree: entry 7 has parent M3, and
    // entry 1 sits under the root M0.
    for (int i = 1; i <= 10000; ++i) entries.push_back(Entry(i, i == 1 ? "M0" : "M" + std::to_string(i / 2), "Entry " + std::to_string(i), "C:\\x", 0));
    const auto read = RoundTrip(entries);
    ASSERT_EQ(read.size(), entries.size());
    // The last entry read is the last one written, so file order holds to the end of a large file.
    EXPECT_EQ(read.back()->Caption, "Entry 10000");
}

// A hand-edited or damaged file may nest elements inside an entry without limit. Reading it must
// not use stack per level: the file is reopened at every start, under Wine with about 1 MB of
// stack, so one such file would otherwise stop the program from ever starting again.
TEST(MenuFileText, AMillionLevelsInsideOneEntryAreReadWithoutRecursion) {
    constexpr int kDepth = 1'000'000;
    std::string open, close;
    // Each level adds three characters to open and four to close, so the nested part alone is
    // about seven million characters.
    for (int i = 0; i < kDepth; ++i) open += "<b>";
    for (int i = 0; i < kDepth; ++i) close += "</b>";
    const std::string first = "<menus><Menu id=\"1\" key=\"M1\" parent=\"M0\" image=\"\" FilePath=\"C:\\\" FileType=\"0\">Top";
    const std::string after = "<Menu id=\"2\" key=\"M2\" parent=\"M0\" image=\"\" FilePath=\"x\" FileType=\"0\">after</Menu>";

    // Each case gives the text, whether it must parse as well formed, and the captions expected in
    // order.
    struct Case {
        const char* shape;
        std::string text;
        bool wellFormed;
        std::vector<std::string> captions;  // what is read, in order
    };
    const Case cases[] = {
        // Every character of the element and its descendants is the caption, however deep.
        {"closed", first + open + "bottom" + close + "</Menu>" + after + "</menus>", true, {"Topbottom", "after"}},
        {"text at every level", first + open + "bottom" + close + "end</Menu>" + after + "</menus>", true,
         {"Topbottomend", "after"}},
        // Never closed: not XML, so nothing is read, and the partial tree the parser built is let go.
        {"unclosed", first + open + "bottom", false, {}},
    };
    // Each case reads into its own collection, so the unclosed case cannot see entries from the
    // cases before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        clsMenuItems items;
        const auto report = ParseMenuText(c.text, items);
        EXPECT_EQ(report.wellFormed, c.wellFormed);
        EXPECT_EQ(Captions(items, items), c.captions);
    }
}
