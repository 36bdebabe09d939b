// The demo data set as the game reads it.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "content/pack_stream.h"
#include "core/settings.h"
#include "core/text_manager.h"
#include "packbuild/data_set.h"
#include "packbuild/demo_texts.h"
#include "support/app_fixture.h"
#include "support/temp_folder.h"

namespace {

// The conversions of a text ("sd" for "%s ... %d"); '?' for anything else
// that follows a '%'.
std::string conversionsOf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            out += next == 's' || next == 'd' ? next : '?';
            ++i;
        }
    }
    return out;
}

class DemoDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::resetProgramState();
        folder.useAsProgramFolder();
        ASSERT_TRUE(packbuild::writeDemoDataSet(folder.path()));
    }

    testing_support::TempFolder folder;
};

TEST_F(DemoDataTest, EveryLanguagePackHoldsEveryTextTheGameUses) {
    const std::vector<packbuild::DemoText> texts = packbuild::demoTexts();
    for (uint8_t language = 0; language < core::kLanguageCount; ++language) {
        core::getSettings().language = language;
        core::TextManager manager;
        manager.needFlags.fill(1);
        ASSERT_EQ(core::loadLanguagePack(manager), 0) << core::languagePackName(language);
        for (const packbuild::DemoText& t : texts) {
            ASSERT_STREQ(manager.getText(t.id), t.text.c_str()) << t.id;
        }
    }
}

TEST_F(DemoDataTest, FormatsKeepTheirCallersConversionsAndNoOtherTextHasOne) {
    std::map<int32_t, std::string> formats;
    for (const packbuild::TextFormat& f : packbuild::demoTextFormats()) {
        formats[f.id] = f.conversions;
    }
    size_t found = 0;
    for (const packbuild::DemoText& t : packbuild::demoTexts()) {
        const auto it = formats.find(t.id);
        EXPECT_EQ(conversionsOf(t.text), it != formats.end() ? it->second : "") << t.id << ": " << t.text;
        found += it != formats.end() ? 1 : 0;
    }
    EXPECT_EQ(found, formats.size());
}

TEST_F(DemoDataTest, HelpPagesEndWithATilde) {
    const auto banks = packbuild::demoTextBanks();
    const auto pagesFrom = [&](size_t first, size_t last) {
        size_t pages = 0;
        for (size_t e = first; e <= last; ++e) {
            pages += banks[0][e] == "~" ? 1 : 0;
        }
        return pages;
    };
    EXPECT_EQ(pagesFrom(575, 591), 3u);
    EXPECT_EQ(pagesFrom(483, 494), 1u);
}

TEST_F(DemoDataTest, IaBarHoldsTenProfiles) {
    content::PackStream* ps = content::openPack("ia.bar");
    ASSERT_NE(ps, nullptr);
    uint8_t bytes[440];
    EXPECT_EQ(content::readPack(*ps, bytes, sizeof bytes), 0);
    EXPECT_EQ(content::readPack(*ps, bytes, 1), -1);
    content::closePack(ps);
}

TEST_F(DemoDataTest, TheDataSetIsTheSameOnEveryRun) {
    testing_support::TempFolder again;
    ASSERT_TRUE(packbuild::writeDemoDataSet(again.path()));
    for (const std::string& name : packbuild::demoDataFiles()) {
        EXPECT_EQ(testing_support::readBytes(again.file(name)), testing_support::readBytes(folder.file(name))) << name;
    }
}

}  // namespace
