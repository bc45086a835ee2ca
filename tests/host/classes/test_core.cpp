// Components, collections and string lists of the host's class library.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "host/Classes.h"

using namespace host;

namespace {

// Exercises components, collections, lists, string lists and a few helpers, each test on objects
// of its own. Probe and Coll log the callbacks they get, so a test can check who was told, of what
// and in which order. Objects made with an owner are freed by it; the others are deleted by hand,
// and several tests rely on AddressSanitizer to catch a call into a freed one.
struct Probe : TComponent {
    using TComponent::TComponent;
    // Kept in order of arrival, so back() is the latest news. The pointers serve for comparison
    // only, since after opRemove they may point at a freed component.
    std::vector<std::pair<TComponent*, TOperation>> seen;
    void Notification(TComponent* c, TOperation op) override {
        seen.emplace_back(c, op);
        TComponent::Notification(c, op);
    }
};

// Touch lets a test report a change itself: false names this item, true stands for the whole
// collection.
struct Item : TCollectionItem {
    using TCollectionItem::TCollectionItem;
    int value = 0;
    // Collection Assign copies item by item through this, so without the override the values would
    // not follow.
    void Assign(TPersistent* s) override {
        if (auto* o = dynamic_cast<Item*>(s)) {
            value = o->value;
            return;
        }
        TCollectionItem::Assign(s);
    }
    void Touch(bool all) { Changed(all); }
};

// The factory makes Add and Insert return an Item, which the static_casts in the tests depend on.
// Update logs one entry per call, and nullptr there means the whole collection.
struct Coll : TCollection {
    Coll() : TCollection(CollectionItemFactory<Item>) {}
    std::vector<TCollectionItem*> updates;
    void Update(TCollectionItem* i) override { updates.push_back(i); }
};

} // namespace

TEST(Component, OwnerFreesOwnedAndFreeNotificationIsTwoWay) {
    auto* owner = new Probe(nullptr);
    auto* a = new Probe(owner);
    auto* watcher = new Probe(nullptr);
    // The watcher has no owner in common with a, so this request is its only way to hear of the
    // removal.
    watcher->FreeNotification(a);
    EXPECT_EQ(owner->ComponentCount(), 1);
    delete owner; // frees a, which tells the watcher
    ASSERT_FALSE(watcher->seen.empty());
    EXPECT_EQ(watcher->seen.back().first, a);
    EXPECT_EQ(watcher->seen.back().second, opRemove);
    delete watcher;
}

// The link has two ends: a dying watcher must take itself off a's list, or deleting a would call
// into freed memory.
TEST(Component, WatcherDyingFirstIsForgotten) {
    auto* a = new Probe(nullptr);
    auto* watcher = new Probe(nullptr);
    watcher->FreeNotification(a);
    delete watcher;
    delete a; // must not touch the freed watcher (ASan checks)
}

TEST(Component, DuplicateNameRaisesAndKeepsOldName) {
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName("Grid1");
    b->SetName("Grid2");
    // Names compare without regard to case, so "grid1" clashes with a's "Grid1". A refused name
    // must leave the old one in place.
    EXPECT_THROW(b->SetName("grid1"), EComponentError);
    EXPECT_EQ(b->GetName(), "Grid2");
    EXPECT_THROW(b->SetName("1bad"), EComponentError);
    EXPECT_EQ(owner.FindComponent("GRID1"), a);
}

TEST(Persistent, AssignWithoutKnowledgeRaisesConvertError) {
    TStringList list;
    TComponent c(nullptr);
    EXPECT_THROW(list.Assign(&c), EConvertError);
}

TEST(Collection, UpdateBracketsCollapseToOneUpdateNil) {
    Coll c;
    c.Add();
    // The Add above already reported a change outside any bracket, which must not be counted
    // below.
    c.updates.clear();
    c.BeginUpdate();
    c.BeginUpdate();
    // Two changes happen here, the Add and the Touch. The nesting depth goes 2, 1, 0, and only the
    // step to 0 reports, once and with nullptr, because the changes are merged.
    static_cast<Item*>(c.Add())->Touch(false);
    c.EndUpdate();
    EXPECT_TRUE(c.updates.empty());
    c.EndUpdate();
    ASSERT_EQ(c.updates.size(), 1u);
    EXPECT_EQ(c.updates[0], nullptr);
    c.updates.clear();
    auto* first = static_cast<Item*>(c.GetItem(0));
    first->Touch(false);
    first->Touch(true);
    EXPECT_EQ(c.updates, (std::vector<TCollectionItem*>{first, nullptr}));
}

TEST(Collection, AssignSetIndexAndDelete) {
    Coll a, b;
    for (int i = 0; i < 3; ++i)
        static_cast<Item*>(a.Add())->value = i;
    b.Add();
    // Assign replaces what b held: its one item goes, and the count is 3, not 4.
    b.Assign(&a);
    ASSERT_EQ(b.Count(), 3);
    EXPECT_EQ(static_cast<Item*>(b.GetItem(2))->value, 2);
    b.GetItem(0)->SetIndex(99); // clamped to the last position
    // The values 0, 1, 2 have become 1, 2, 0.
    EXPECT_EQ(static_cast<Item*>(b.GetItem(2))->value, 0);
    b.Delete(0);
    EXPECT_EQ(b.Count(), 2);
    EXPECT_THROW(b.Delete(5), EListError);
}

TEST(StringList, TextSplitsAtEveryLineBreakKind) {
    TStringList s;
    // The pair \r\n counts as one break, so this is four lines, not five. GetText ends every line
    // with \n, the last one too, so the text does not come back as it was set.
    s.SetText("a\rb\nc\r\nd");
    ASSERT_EQ(s.Count(), 4);
    EXPECT_EQ(s.Get(3), "d");
    EXPECT_EQ(s.GetText(), "a\nb\nc\nd\n");
    EXPECT_EQ(s.IndexOf("C"), 2);
}

TEST(StringList, CommaTextQuotesAndOnChangeOncePerBracket) {
    TStringList s;
    int changes = 0;
    s.OnChange = [&](TObject*) { ++changes; };
    // Quotes keep the comma inside the second item, and a doubled quote stands for one. Three
    // lines are added but OnChange fires once, as the whole load is one bracket.
    s.SetCommaText("one,\"two, three\",\"say \"\"hi\"\"\"");
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(s.Count(), 3);
    EXPECT_EQ(s.Get(1), "two, three");
    EXPECT_EQ(s.Get(2), "say \"hi\"");
    EXPECT_EQ(s.GetCommaText(), "one,\"two, three\",\"say \"\"hi\"\"\"");
}

TEST(StringList, FilesLoadWithAnyLineBreakAndNameTheFileOnErrors) {
    std::string path = testing::TempDir() + "orv_h1_lines.txt";
    {
        TFileStream f(path, fmCreate);
        // The 17 bytes are a three-byte UTF-8 mark, "one", \r\n, "two", \r and "three". The mark
        // must not end up in the first line. The stream closes with its block, before the file is
        // read.
        f.WriteBuffer("\xEF\xBB\xBFone\r\ntwo\rthree", 17);
    }
    TStringList s;
    s.LoadFromFile(path);
    EXPECT_EQ(s.GetText(), "one\ntwo\nthree\n");
    s.Add("v\xC3\xA9");
    s.SaveToFile(path);
    TStringList back;
    back.LoadFromFile(path);
    EXPECT_TRUE(back.Equals(s));
    std::remove(path.c_str());
    try {
        back.LoadFromFile(path);
        FAIL();
    } catch (EFOpenError& e) {
        EXPECT_NE(e.Message().find(path), std::string::npos);
    }
    EXPECT_EQ(back.Count(), 4); // unchanged by the failed load
}

TEST(SysUtils, CaseRulesAndIntegers) {
    // Case folding does not expand ß to SS, so these two differ.
    EXPECT_EQ(AnsiCompareText("straße", "STRASSE") != 0, true);
    EXPECT_EQ(AnsiCompareText("Ölfeld", "öLFELD"), 0);
    EXPECT_EQ(AnsiUpperCase("año"), "AÑO");
    EXPECT_EQ(StrToInt("$FF"), 255);
    EXPECT_THROW(StrToInt("12x"), EConvertError);
    EXPECT_EQ(StrToIntDef("", -1), -1);
    EXPECT_EQ(Trim("  a b \t"), "a b");
}

TEST(Sets, RawBitsAndOperations) {
    enum E { e0, e1, e2, e31 = 31 };
    TSet<E> s{e0, e2, e31};
    // Each element sets the bit of its own value: 1 for e0, 4 for e2 and 0x80000000 for e31.
    // Without e2 and with e1 (2) added, that gives 0x80000003.
    EXPECT_EQ(s.Raw(), 0x80000005u);
    EXPECT_TRUE(s.Contains(e2));
    s.Exclude(e2);
    EXPECT_EQ((s + TSet<E>{e1}).Raw(), 0x80000003u);
    EXPECT_EQ((s * TSet<E>{e31}).Raw(), 0x80000000u);
}

TEST(Component, InsertionAndRemovalReachOwnerAndSiblingsAndDestroyingComesFirst) {
    Probe owner(nullptr);
    auto* a = new Probe(&owner);
    auto* b = new Probe(&owner);
    EXPECT_EQ(owner.seen.back(), std::make_pair(static_cast<TComponent*>(b), opInsert));
    EXPECT_EQ(a->seen.back(), std::make_pair(static_cast<TComponent*>(b), opInsert)); // siblings hear of it

    // Reads the dying component's state during the notification, so csDestroying has to be set
    // before the news goes out.
    struct Watcher : TComponent {
        using TComponent::TComponent;
        bool destroyingSeen = false;
        int removes = 0;
        void Notification(TComponent* c, TOperation op) override {
            if (op == opRemove) {
                ++removes;
                destroyingSeen = c->ComponentState().Contains(csDestroying);
            }
            TComponent::Notification(c, op);
        }
    } watcher(nullptr), dropped(nullptr);
    watcher.FreeNotification(a);
    dropped.FreeNotification(a);
    dropped.RemoveFreeNotification(a);
    delete a;
    EXPECT_EQ(watcher.removes, 1);
    EXPECT_TRUE(watcher.destroyingSeen);
    EXPECT_EQ(dropped.removes, 0);
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0), b);
    EXPECT_THROW(owner.Components(1), EListError);
}

// Names are looked up without a search over the owner's components: the lookup must follow renames and
// removals, and a sibling freed while the news goes round is not told of it.
TEST(Component, NamesFollowRenamesAndRemovalsAndAFreedSiblingHearsNothing) {
    Probe owner(nullptr);
    auto* a = new Probe(&owner);
    auto* b = new Probe(&owner);
    a->SetName("Alpha");
    b->SetName("Beta");
    EXPECT_EQ(owner.FindComponent("ALPHA"), a);
    a->SetName("Gamma");
    EXPECT_EQ(owner.FindComponent("alpha"), nullptr);
    EXPECT_EQ(owner.FindComponent("gamma"), a);
    EXPECT_THROW(b->SetName("GAMMA"), EComponentError);
    EXPECT_EQ(b->GetName(), "Beta");
    b->SetName("Alpha"); // the old name is free again
    // This takes a out of the owner without freeing it, so the test deletes it further down.
    owner.RemoveComponent(a);
    EXPECT_EQ(owner.FindComponent("Gamma"), nullptr);
    auto* c = new Probe(&owner);
    c->SetName("Gamma"); // and so is the name of one taken away
    EXPECT_EQ(owner.FindComponent("Gamma"), c);
    delete a;

    // The last one, told first of an insertion, frees the one before it: that one must not be told.
    auto* victim = new Probe(&owner);
    // Deletes its victim on the first insertion it hears of. The exchange clears the pointer
    // before the delete runs, so no later notification can free it twice. It logs the insertion
    // only afterwards, which is why the newcomer is last in seen.
    struct Killer : Probe {
        using Probe::Probe;
        TComponent* victim = nullptr;
        void Notification(TComponent* x, TOperation op) override {
            if (op == opInsert && victim) delete std::exchange(victim, nullptr);
            Probe::Notification(x, op);
        }
    };
    auto* killer = new Killer(&owner);
    // Set only once killer is in place, so that the insertion of late is the one that triggers it.
    killer->victim = victim;
    auto* late = new Probe(&owner); // ASan catches a notification of the freed victim
    EXPECT_EQ(killer->seen.back().first, late);
    EXPECT_EQ(owner.FindComponent("Gamma"), c);
    // Left are b, c, killer and late.
    EXPECT_EQ(owner.ComponentCount(), 4);
}

TEST(List, EditsInPlaceAndBadIndexesLeaveItUnchanged) {
    int v[4] = {};
    TList l;
    l.Add(&v[0]);
    l.Add(&v[1]);
    l.Insert(0, &v[2]); // 2 0 1
    l.Move(0, 2);       // 0 1 2
    l.Exchange(0, 1);   // 1 0 2
    EXPECT_EQ(l.Items(), (std::vector<void*>{&v[1], &v[0], &v[2]}));
    // Remove returns the index the entry had, or -1 when it is absent.
    EXPECT_EQ(l.Remove(&v[0]), 1);
    EXPECT_EQ(l.Remove(&v[3]), -1);
    EXPECT_EQ(l.IndexOf(&v[2]), 1);
    l.Insert(2, &v[3]); // at the end is allowed
    EXPECT_EQ(l.Last(), &v[3]);
    // The list now holds three entries, so 3 is a bad index for Get but would be fine for Insert,
    // which fails from 4 on. Each bad call must throw before it changes anything.
    const std::vector<void*> before = l.Items();
    // clang-format off
    const std::pair<const char*, std::function<void()>> bad[] = {
        {"get past the end", [&] { l.Get(3); }},
        {"get negative", [&] { l.Get(-1); }},
        {"put past the end", [&] { l.Put(3, nullptr); }},
        {"insert beyond the end", [&] { l.Insert(4, nullptr); }},
        {"delete past the end", [&] { l.Delete(3); }},
        {"exchange out of range", [&] { l.Exchange(0, 7); }},
        {"move out of range", [&] { l.Move(-1, 0); }},
    };
    // clang-format on
    for (auto& [what, op] : bad) {
        EXPECT_THROW(op(), EListError) << what;
        EXPECT_EQ(l.Items(), before) << what;
    }
    TList empty;
    EXPECT_THROW(empty.First(), EListError);
}

TEST(Collection, InsertPlacesItemsAndNamesThem) {
    Coll c;
    static_cast<Item*>(c.Add())->value = 1;
    static_cast<Item*>(c.Add())->value = 3;
    static_cast<Item*>(c.Insert(1))->value = 2;
    ASSERT_EQ(c.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<Item*>(c.GetItem(i))->value, i + 1);
        EXPECT_EQ(c.GetItem(i)->GetIndex(), i);
    }
    // Item does not override the display name, so the base class's name shows.
    EXPECT_EQ(c.GetItem(0)->GetDisplayName(), "TCollectionItem");
    EXPECT_EQ(c.GetItem(1)->GetOwner(), &c);
    EXPECT_EQ(c.FindItemID(c.GetItem(2)->ID()), c.GetItem(2));
    // A refused Insert must not leave a new item behind, hence the count check below.
    EXPECT_THROW(c.Insert(9), EListError);
    EXPECT_THROW(c.GetItem(3), EListError);
    EXPECT_EQ(c.Count(), 3);
}

TEST(StringList, IndexOfIgnoresCaseBeyondAsciiAndSortedListsFind) {
    TStringList s;
    s.Add("\xC3\x84pfel"); // Äpfel
    s.Add("Birne");
    EXPECT_EQ(s.IndexOf("\xC3\xA4PFEL"), 0);
    EXPECT_EQ(s.IndexOf("birne"), 1);
    EXPECT_EQ(s.IndexOf("Pflaume"), -1);
    s.SetCaseSensitive(true);
    EXPECT_EQ(s.IndexOf("birne"), -1);
    s.SetCaseSensitive(false);
    s.SetSorted(true);
    // Add now picks the place by order, so the test asks Find for the index instead of assuming
    // one.
    s.Add("apfel");
    int at = -1;
    EXPECT_TRUE(s.Find("BIRNE", at));
    EXPECT_EQ(s.Get(at), "Birne");
    EXPECT_THROW(s.Insert(0, "x"), EStringListError); // a sorted list places its lines itself
}
