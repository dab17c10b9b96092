#pragma once
// The editor's three views (tree, image list, launcher menu) over a fake file system and pictures
// made up from their sources, as the views tests and the editing tests use them.

#include <memory>

#include "editor/document_state.h"
#include "editor/entry_pictures.h"
#include "editor/image_list.h"
#include "editor/menu_views.h"
#include "editor/tree_model.h"
#include "unit/fakes.h"
#include "unit/picture_fakes.h"

struct FakeViews {
    FakeFileSystem fs;
    FakePictureMaker maker;
    EntryPictureResolver resolver{fs, maker};
    TreeModel tree;
    std::shared_ptr<ImageList> images = std::make_shared<ImageList>();
    DocumentState document;
    MenuViews views{tree, images, document};

    FakeViews() { views.SetPictureResolver(&resolver); }
};
