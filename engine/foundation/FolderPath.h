#pragma once
// The least of the shell's folder-path string that the engine needs: a copyable text value, and
// the user roster's tree instance that maps a user's name (TString order) to the user's folder.

#include "engine/foundation/SortedTree.h"
#include "engine/foundation/String.h"

#include <string>

class TFolderPath {
public:
    TFolderPath() = default;
    TFolderPath(const char* text) : mText(text ? text : "") {} // NOLINT: converts like the string it stands for
    TFolderPath(std::string text) : mText(std::move(text)) {}  // NOLINT

    const char* CStr() const { return mText.c_str(); }
    const std::string& Text() const { return mText; }
    bool IsEmpty() const { return mText.empty(); }
    friend bool operator==(const TFolderPath& a, const TFolderPath& b) { return a.mText == b.mText; }

private:
    std::string mText;
};

// One roster entry: the key leads, so the tree is searched by name.
struct TStringPair {
    TString key;
    TFolderPath value;
};

class TStringPairTree : public TKeyedTree<TStringPair> {
public:
    int CompareKeys(const TStringPair& a, const TStringPair& b) const override { return a.key.Compare(b.key); }
    // The first node met whose name equals key, or null.
    Node* FindKey(const TString& key) const {
        return static_cast<Node*>(
            Search([&](const TTreeNode* n) { return key.Compare(static_cast<const Node*>(n)->value.key); }));
    }
    Node* InsertKeyValue(const TString& key, const TFolderPath& value) { return InsertValue({key, value}); }
};
