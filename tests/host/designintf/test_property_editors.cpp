// The standard property editors as an inspector meets them: text values in and out, refusals that change nothing,
// value lists, sub-rows of objects and sets, multi-selection, custom drawing of colours.
#include <gtest/gtest.h>

#include "DesignFixture.h"
#include "host/DesignIntf.h"

namespace {

using namespace host;
using namespace designtest;

class PropertyEditorTest : public ::testing::Test {
protected:
    PropertyEditorTest() : Root(new TComponent(nullptr)), Designer(Root.get()) {
        Root->SetName("Root");
        A = new TWidget(Root.get());
        A->SetName("WidgetA");
        B = new TWidget(Root.get());
        B->SetName("WidgetB");
    }
    std::unique_ptr<TPropertyEditor> Editor(std::vector<TPersistent*> On, const std::string& Name) {
        return GetPropertyEditor(&Designer, On, Name);
    }
    static std::vector<std::string> Names(TPropertyEditor& E) {
        std::vector<std::string> Result;
        E.GetProperties([&](std::unique_ptr<TPropertyEditor> P) { Result.push_back(P->GetName()); });
        return Result;
    }
    static std::unique_ptr<TPropertyEditor> Sub(TPropertyEditor& E, const std::string& Name) {
        std::unique_ptr<TPropertyEditor> Found;
        E.GetProperties([&](std::unique_ptr<TPropertyEditor> P) {
            if (P->GetName() == Name) Found = std::move(P);
        });
        return Found;
    }
    std::unique_ptr<TComponent> Root;
    TFormDesigner Designer;
    TWidget* A;
    TWidget* B;
};

// Each kind: the value shown, a value typed in and read back from the object, and text the editor refuses with
// the object left as it was and the form not marked modified.
TEST_F(PropertyEditorTest, ValuesInAndOutAndRefusals) {
    struct {
        const char* Property;
        const std::type_info& Editor;
        const char* Shown;
        const char* Typed;
        const char* After;
        std::vector<const char*> Refused;
    } const Cases[] = {
        {"Count", typeid(TIntegerProperty), "0", " 42 ", "42", {"4x", "", "99999999999"}},
        {"Shade", typeid(TColorProperty), "clWindow", "clred", "clRed", {"clNoSuch", "red", "$1FFFFFFFF"}},
        {"Parts", typeid(TSetProperty), "[wpHead]", "[ wpTail , wpHead ]", "[wpHead,wpTail]",
         {"[wpHead,wpNeck]", "[wpHead", "wpHead,", "[wpHead,]"}},
        {"Mode", typeid(TEnumProperty), "wmOff", "wmfast", "wmFast", {"wmNever", "1"}},
        {"Ratio", typeid(TFloatProperty), "1.5", "0.25", "0.25", {"1.5x", "", "inf"}},
        {"Text", typeid(TStringProperty), "", "hello", "hello", {}},
        {"Buddy", typeid(TComponentProperty), "", "WidgetB", "WidgetB", {"Root", "Nobody"}},
    };
    for (const auto& Case : Cases) {
        auto E = Editor({A}, Case.Property);
        const auto& Made = *E; // typeid of a named object: clang warns on a dereference inside typeid
        EXPECT_EQ(typeid(Made), Case.Editor) << Case.Property;
        EXPECT_EQ(E->GetValue(), Case.Shown) << Case.Property;
        int Modified = Designer.ModifiedCount();
        E->SetValue(Case.Typed);
        EXPECT_EQ(E->GetValue(), Case.After) << Case.Property;
        EXPECT_EQ(Designer.ModifiedCount(), Modified + 1) << Case.Property;
        Modified = Designer.ModifiedCount();
        for (const char* Bad : Case.Refused) {
            EXPECT_THROW(E->SetValue(Bad), EPropertyError) << Case.Property << " " << Bad;
            EXPECT_EQ(E->GetValue(), Case.After) << Case.Property << " " << Bad;
        }
        EXPECT_EQ(Designer.ModifiedCount(), Modified) << Case.Property;
    }
    EXPECT_EQ(A->GetShade(), clRed);
    EXPECT_EQ(A->GetParts(), (TWidgetParts{wpHead, wpTail}));
    EXPECT_EQ(A->GetBuddy(), B);
}

TEST_F(PropertyEditorTest, ColoursAcceptNumbersAndShowUnnamedOnesInHex) {
    auto E = Editor({A}, "Shade");
    E->SetValue("$00FF8000");
    EXPECT_EQ(A->GetShade(), 0x00FF8000);
    EXPECT_EQ(E->GetValue(), "$00FF8000");
    E->SetValue("255");
    EXPECT_EQ(E->GetValue(), "clRed");
    E->SetValue("clBtnFace");
    EXPECT_EQ(A->GetShade(), clBtnFace);
    const auto Values = E->ValueList();
    EXPECT_EQ(Values.front(), "clBlack");
    for (const char* Name : {"clRed", "clWhite", "clBtnFace", "clWindowText", "clNone", "clDefault"})
        EXPECT_NE(std::find(Values.begin(), Values.end(), Name), Values.end()) << Name;
    EXPECT_TRUE(E->GetAttributes().Contains(paValueList));
    EXPECT_FALSE(E->GetAttributes().Contains(paSortList)); // named colours first, then the system ones
}

// The list item and the value cell show a swatch of the colour before the name.
TEST_F(PropertyEditorTest, ColourItemsAreDrawnWithASwatch) {
    auto E = Editor({A}, "Shade");
    auto* Drawing = dynamic_cast<ICustomPropertyListDrawing*>(E.get());
    auto* Cell = dynamic_cast<ICustomPropertyDrawing*>(E.get());
    ASSERT_NE(Drawing, nullptr);
    ASSERT_NE(Cell, nullptr);
    TBitmap Bitmap(120, 18);
    TCanvas* C = Bitmap.GetCanvas();
    C->GetBrush()->SetColor(clWhite);
    C->FillRect(Rect(0, 0, 120, 18));
    Drawing->ListDrawValue("clRed", C, Rect(0, 0, 120, 18), false);
    EXPECT_EQ(C->GetPixel(8, 9), clRed);
    EXPECT_EQ(C->GetPixel(1, 9), clBlack); // the swatch's frame
    int W = 50;
    Drawing->ListMeasureWidth("clRed", C, W);
    EXPECT_GT(W, 50);

    A->SetShade(clBlue);
    C->FillRect(Rect(0, 0, 120, 18));
    Cell->PropDrawValue(C, Rect(0, 0, 120, 18), false);
    EXPECT_EQ(C->GetPixel(8, 9), clBlue);
    // A text that is no colour is drawn as plain text: nothing red or blue appears.
    C->FillRect(Rect(0, 0, 120, 18));
    Drawing->ListDrawValue("clNoSuch", C, Rect(0, 0, 120, 18), false);
    EXPECT_EQ(C->GetPixel(8, 9) == clRed || C->GetPixel(8, 9) == clBlue, false);
}

TEST_F(PropertyEditorTest, SetElementsAreTrueFalseSubRows) {
    auto E = Editor({A}, "Parts");
    EXPECT_TRUE(E->GetAttributes().Contains(paSubProperties));
    EXPECT_EQ(Names(*E), (std::vector<std::string>{"wpHead", "wpBody", "wpTail"}));
    auto Head = Sub(*E, "wpHead");
    auto Tail = Sub(*E, "wpTail");
    EXPECT_EQ(Head->GetValue(), "True");
    EXPECT_EQ(Tail->GetValue(), "False");
    EXPECT_EQ(Tail->ValueList(), (std::vector<std::string>{"False", "True"}));
    EXPECT_TRUE(Tail->GetAttributes().Contains(paValueList));
    Tail->SetValue("True");
    Head->SetValue("false");
    EXPECT_EQ(A->GetParts(), (TWidgetParts{wpTail}));
    EXPECT_EQ(E->GetValue(), "[wpTail]");
    EXPECT_THROW(Head->SetValue("yes"), EPropertyError);
    EXPECT_EQ(A->GetParts(), (TWidgetParts{wpTail}));
    E->SetValue("[]");
    EXPECT_EQ(A->GetParts(), TWidgetParts{});
    E->SetValue("wpBody");
    EXPECT_EQ(A->GetParts(), (TWidgetParts{wpBody}));
}

// Several objects selected: one element changes in each object's own set; the value shows only when all agree.
TEST_F(PropertyEditorTest, SetElementOnAMultiSelectionKeepsEachObjectsOtherElements) {
    A->SetParts({wpHead});
    B->SetParts({wpBody});
    auto E = Editor({A, B}, "Parts");
    EXPECT_EQ(E->GetVisualValue(), "");
    auto Tail = Sub(*E, "wpTail");
    Tail->SetValue("True");
    EXPECT_EQ(A->GetParts(), (TWidgetParts{wpHead, wpTail}));
    EXPECT_EQ(B->GetParts(), (TWidgetParts{wpBody, wpTail}));
    EXPECT_EQ(Tail->GetVisualValue(), "True");
    EXPECT_EQ(Sub(*E, "wpHead")->GetVisualValue(), "");
}

// A write that one object refuses is taken back from the objects written before it.
TEST_F(PropertyEditorTest, AMultiSelectionWriteIsAllOrNothing) {
    A->SetCount(3);
    B->SetCount(3);
    auto E = Editor({A, B}, "Count");
    EXPECT_EQ(E->GetVisualValue(), "3");
    E->SetValue("5");
    EXPECT_EQ(A->GetCount() + B->GetCount(), 10);
    B->SetCount(1);
    EXPECT_EQ(E->GetVisualValue(), "");
    EXPECT_THROW(E->SetValue("-4"), Exception); // TWidget refuses negative counts
    EXPECT_EQ(A->GetCount(), 5);
    EXPECT_EQ(B->GetCount(), 1);
}

TEST_F(PropertyEditorTest, ObjectPropertiesGiveTheirPropertiesAsSubRows) {
    auto E = Editor({A, B}, "Inner");
    EXPECT_EQ(E->GetValue(), "(TWidgetInner)");
    EXPECT_TRUE(E->GetAttributes().Contains(paSubProperties));
    EXPECT_EQ(Names(*E), (std::vector<std::string>{"Size", "Parts"}));
    auto Size = Sub(*E, "Size");
    Size->SetValue("12");
    EXPECT_EQ(A->GetInner()->GetSize(), 12);
    EXPECT_EQ(B->GetInner()->GetSize(), 12);
    // Sub-rows nest: the inner set has its element rows.
    auto Parts = Sub(*E, "Parts");
    const auto& PartsEditor = *Parts;
    EXPECT_EQ(typeid(PartsEditor), typeid(TSetProperty));
    Sub(*Parts, "wpTail")->SetValue("True");
    EXPECT_EQ(A->GetInner()->GetParts(), (TWidgetParts{wpBody, wpTail}));
}

TEST_F(PropertyEditorTest, EventsAndUnknownKindsAreReadOnlyAndRefuseText) {
    auto Event = Editor({A}, "OnClick");
    EXPECT_EQ(Event->GetValue(), "");
    EXPECT_TRUE(Event->GetAttributes().Contains(paReadOnly));
    EXPECT_THROW(Event->SetValue("DoClick"), EPropertyError);
    // The base editor knows no way to set anything: it says so rather than reporting success.
    TPropertyEditor Base(&Designer, {A}, GetPropInfo(A, "Count"), TPropertyType::Integer());
    EXPECT_TRUE(Base.GetAttributes().Contains(paReadOnly));
    EXPECT_THROW(Base.SetValue("7"), EPropertyError);
    EXPECT_EQ(A->GetCount(), 0);
}

TEST_F(PropertyEditorTest, EnumerationsAndBooleansOfferTheirMembers) {
    auto Mode = Editor({A}, "Mode");
    EXPECT_TRUE(Mode->GetAttributes().Contains(paValueList));
    EXPECT_EQ(Mode->ValueList(), (std::vector<std::string>{"wmFast", "wmOff", "wmSlow"}));
    auto Buddy = Editor({A}, "Buddy");
    EXPECT_EQ(Buddy->ValueList(), (std::vector<std::string>{"WidgetA", "WidgetB"}));
}

} // namespace
