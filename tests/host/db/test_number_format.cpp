// Numbers as people read them: picture formats (thousands separators, fixed and optional decimals, sections for
// negatives and zero, literal text) on float and integer fields, the edit format and typed separators, and the
// formats and texts a field refuses.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/db/NumberFormat.h"
#include "support/DataFixtures.h"

using namespace host;

TEST(NumberFormat, PicturesLayOutDigitsSeparatorsDecimalsAndSections) {
    struct Case {
        const char* Format;
        double Value;
        const char* Text;
    };
    const Case Cases[] = {
        {"#,##0.00", 1234567.5, "1,234,567.50"},
        {"#,##0.00", -1234.567, "-1,234.57"},
        {"#,##0.00", 0.004, "0.00"},
        {"#,##0.00", -0.004, "0.00"}, // rounds to zero: no minus sign
        {"#,##0", 999.5, "1,000"},
        {"0.##", 2.5, "2.5"},
        {"0.##", 2, "2"},
        {"#.##", 0.25, ".25"},
        {"#", 0, "0"},
        {"000", 7, "007"},
        {"0.0#", 1.234, "1.23"},
        {"#,##0.00;(#,##0.00)", -42, "(42.00)"},
        {"#,##0.00;(#,##0.00);\"nil\"", 0, "nil"},
        {"#,##0.00;;zero", -3, "-3.00"}, // an empty negative section falls back to the first
        {"\"$\"#,##0.00", 1500, "$1,500.00"},
        {"0.0 'kg'", 12.34, "12.3 kg"},
        {"0 %", 50, "50 %"},
        {"#,##0.00", 1e20, "100,000,000,000,000,000,000.00"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(FormatNumberPicture(C.Format, C.Value), C.Text) << C.Format << " of " << C.Value;
    // Whole numbers are exact over the whole range.
    EXPECT_EQ(FormatNumberPicture("#,##0", INT64_MIN), "-9,223,372,036,854,775,808");
    EXPECT_EQ(FormatNumberPicture("#,##0.00", int64_t{9007199254740993}), "9,007,199,254,740,993.00");
    for (const char* Bad : {"", "abc", "0.0.0", "#,##0 and 0", "\"open", "0;0;0;0"})
        EXPECT_FALSE(IsNumberPicture(Bad)) << Bad;
}

TEST(NumberFormat, ThousandsSeparatorsAreTakenOutOnlyWhereTheyGroupThreeDigits) {
    const std::pair<const char*, const char*> Good[] = {
        {"1,234", "1234"}, {"-1,234,567.25", "-1234567.25"}, {"123", "123"}, {"12,345e3", "12345e3"}};
    for (const auto& [In, Out] : Good) {
        std::string Number;
        EXPECT_TRUE(StripThousandsSeparators(In, Number)) << In;
        EXPECT_EQ(Number, Out);
    }
    for (const char* Bad : {"1,5", "12,34", "1234,567", ",123", "1,,234", "1,234.5,6", "1,2345"}) {
        std::string Number;
        EXPECT_FALSE(StripThousandsSeparators(Bad, Number)) << Bad;
    }
}

TEST(NumberFormat, FieldsShowTheirDisplayFormatEditInTheEditFormatAndReadTypedSeparators) {
    TMemDataSet Data;
    Data.GetFieldDefs()->Add("AMOUNT", ftFloat);
    Data.GetFieldDefs()->Add("COUNT", ftInteger);
    Data.Open();
    auto* Amount = static_cast<TNumericField*>(Data.FieldByName("AMOUNT"));
    auto* Count = static_cast<TNumericField*>(Data.FieldByName("COUNT"));
    Amount->SetDisplayFormat("#,##0.00");
    Count->SetDisplayFormat("#,##0");
    Data.Append();
    Amount->SetAsFloat(1234567.5);
    Count->SetAsInteger(-98765);
    EXPECT_EQ(Amount->GetDisplayText(), "1,234,567.50");
    EXPECT_EQ(Count->GetDisplayText(), "-98,765");
    // Without an edit format the editor gets the plain number; with one, its text, which reads back.
    EXPECT_EQ(Amount->GetText(), "1234567.5");
    EXPECT_FALSE(Amount->IsValidChar(","));
    Amount->SetEditFormat("#,##0.00");
    EXPECT_EQ(Amount->GetText(), "1,234,567.50");
    EXPECT_TRUE(Amount->IsValidChar(","));
    Amount->SetText("2,500.25");
    EXPECT_DOUBLE_EQ(Amount->GetAsFloat(), 2500.25);
    Count->SetText("1,000,000");
    EXPECT_EQ(Count->GetAsInteger(), 1000000);
    // A comma that is no thousands separator is refused, never read as a number ten times off.
    for (const char* Bad : {"2,5", "25,00"}) {
        EXPECT_THROW(Amount->SetText(Bad), EDatabaseError) << Bad;
        EXPECT_DOUBLE_EQ(Amount->GetAsFloat(), 2500.25);
    }
    // printf formats still hold; a format that is neither is refused and leaves the field's own.
    Amount->SetDisplayFormat("%.1f");
    EXPECT_EQ(Amount->GetDisplayText(), "2500.2");
    EXPECT_THROW(Amount->SetDisplayFormat("#.#.#"), EDatabaseError);
    EXPECT_THROW(Count->SetEditFormat("%f"), EDatabaseError);
    EXPECT_EQ(Amount->GetDisplayFormat(), "%.1f");
    EXPECT_EQ(Count->GetEditFormat(), "");
}
