// Surfaces and the surface list: kinds, strides, empty surfaces, growth and removal.
#include <gtest/gtest.h>

#include "GfxTestUtil.h"
#include "gfx/BlitSurface16.h"
#include "gfx/BlitSurface32.h"

namespace kestra {
namespace {

// Exercises surfaces through the list that each screen output keeps, with no Init call and no
// window. The output hands out an empty surface, Create gives it a size and pixels, and Destroy
// empties it while Remove and DestroyAll take surfaces off the list. Calls answer with numeric
// codes, 0 for success, and the code for one mistake can depend on the store kind or on whether
// the list exists yet.
TEST(SurfaceListTest, KindsPickStoresAndFormats) {
  ScreenOutput32 out32;
  ScreenOutput16 out16;
  EXPECT_EQ(out32.CreateSurface(3), nullptr);
  EXPECT_EQ(out32.CreateBlitSurface(-1), nullptr);
  Surface* mem = out32.CreateSurface(0);
  Surface* dib1 = out32.CreateSurface(1);
  Surface* dib2 = out32.CreateSurface(2);
  ASSERT_TRUE(mem && dib1 && dib2);
  EXPECT_EQ(mem->Kind(), StoreKind::Memory);
  EXPECT_EQ(dib1->Kind(), StoreKind::Dib);
  EXPECT_EQ(dib2->Kind(), StoreKind::Dib);
  EXPECT_NE(dynamic_cast<DibSurface32*>(dib2), nullptr);
  EXPECT_NE(dynamic_cast<MemoryBlitSurface16*>(out16.CreateBlitSurface(0)), nullptr);
  EXPECT_NE(dynamic_cast<DibBlitSurface16*>(out16.CreateBlitSurface(2)), nullptr);
  // The refused kinds 3 and -1 took no place in the list.
  EXPECT_EQ(out32.Count(), 3);
  EXPECT_NE(out32.Id(), out16.Id());
}

TEST(SurfaceTest, CreateSetsDescription) {
  ScreenOutput32 out;
  Surface* dib = out.CreateSurface(1);
  Surface* mem = out.CreateSurface(0);
  ASSERT_EQ(dib->Create(801, 3), 0);
  ASSERT_EQ(mem->Create(801, 3), 0);
  // A DIB row is padded to a multiple of 8 pixels, 801 to 808 and 5 to 8 below; a memory row is
  // not.
  EXPECT_EQ(dib->Stride(), 808);
  EXPECT_EQ(mem->Stride(), 801);
  EXPECT_EQ(dib->StoreFlags(), kStoreDib);
  EXPECT_EQ(mem->StoreFlags(), kStoreMemory);
  EXPECT_EQ(dib->PixelTypeOf(), 5);
  // The size counts the padded stride, not the width: 808 * 3 * 4 = 9696 bytes.
  EXPECT_EQ(dib->ByteSize(), 808 * 3 * 4);
  EXPECT_EQ(dib->ColorBits(), 24);
  EXPECT_EQ(dib->OwnerId(), out.Id());

  ScreenOutput16 out16;
  Surface* s16 = out16.CreateSurface(1);
  ASSERT_EQ(s16->Create(5, 2), 0);
  EXPECT_EQ(s16->PixelTypeOf(), 2);
  EXPECT_EQ(s16->ColorBits(), 15);
  EXPECT_EQ(s16->ByteSize(), 8 * 2 * 2);
}

TEST(SurfaceTest, DeviceContextDescribesTheSamePixels) {
  ScreenOutput32 out;
  BlitSurface* dib = test::MakeSurface(out, 801, 4, 1);
  BlitSurface* mem = test::MakeSurface(out, 10, 4, 0);
  ASSERT_TRUE(dib && mem);
  DeviceContext* dc = dib->GetDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->bits, dib->Pixels());
  EXPECT_EQ(dc->stride, 808);
  EXPECT_EQ(dc->width, 801);
  EXPECT_EQ(dc->height, 4);
  EXPECT_EQ(dc->bytesPerPixel, 4);
  EXPECT_EQ(dib->PresentDC(), dc);
  // Row counts in bytes here, so 4 * 800 is the lowest byte of pixel 800, and the write must show
  // in the surface itself.
  dc->Row(2)[4 * 800] = 0x7F;
  EXPECT_EQ(test::Px32(*dib, 800, 2) & 0xFF, 0x7Fu);
  EXPECT_EQ(mem->GetDC(), nullptr);
  EXPECT_EQ(mem->PresentDC(), nullptr);
}

TEST(SurfaceTest, EmptyAndUnregisteredSurfaces) {
  ScreenOutput32 out;
  Surface* s = out.CreateSurface(0);
  EXPECT_EQ(s->Pixels(), nullptr);
  EXPECT_EQ(s->LastError(), 26);
  ASSERT_EQ(s->Create(4, 4), 0);
  EXPECT_NE(s->Pixels(), nullptr);
  // Destroy gives up the pixels but not the surface, which is used again below.
  EXPECT_EQ(s->Destroy(), 0);
  EXPECT_EQ(s->Width(), 0);
  EXPECT_EQ(s->StoreFlags(), 0u);
  EXPECT_EQ(s->Pixels(), nullptr);

  // Made without an output, it belongs to no list, and Create refuses it.
  MemoryBlitSurface32 stray;
  EXPECT_EQ(stray.Create(4, 4), 20);
  // Sizes no picture can have are refused, not allocated.
  EXPECT_EQ(s->Create(-1, 4), 4);
  // 70000 * 70000 is 4,900,000,000, which in 32 bits would wrap to a believable 605,032,704.
  EXPECT_EQ(s->Create(70000, 70000), 4);
  Surface* d = out.CreateSurface(1);
  // The DIB store reports the same impossible size as 24, not 4, and must be left without pixels.
  EXPECT_EQ(d->Create(70000, 70000), 24);
  EXPECT_FALSE(d->HasPixels());
}

TEST(SurfaceListTest, GrowsByThirtyThenTenAndReusesSlots) {
  ScreenOutput32 out;
  std::vector<Surface*> made;
  for (int i = 0; i < 30; ++i) made.push_back(out.CreateSurface(0));
  EXPECT_EQ(out.Capacity(), 30);
  // The 31st surface no longer fits the first 30 slots and adds 10 more.
  made.push_back(out.CreateSurface(0));
  EXPECT_EQ(out.Capacity(), 40);
  EXPECT_EQ(out.Count(), 31);
  EXPECT_EQ(out.Remove(made[5]), 0);
  EXPECT_EQ(out.Count(), 30);
  Surface* again = out.CreateSurface(0);
  EXPECT_EQ(out.Count(), 31);
  EXPECT_EQ(out.Capacity(), 40);
  EXPECT_EQ(again->OwnerId(), out.Id());
  EXPECT_EQ(out.DestroyAll(), 0);
  EXPECT_EQ(out.Count(), 0);
  // With the list already gone, a second call finds nothing to destroy and says so.
  EXPECT_EQ(out.DestroyAll(), 25);
}

TEST(SurfaceListTest, RemoveRefusesStrangersAndNull) {
  ScreenOutput32 a;
  ScreenOutput32 b;
  EXPECT_EQ(a.Remove(nullptr), 25);  // no list yet
  Surface* mine = a.CreateSurface(0);
  Surface* theirs = b.CreateSurface(0);
  ASSERT_EQ(theirs->Create(2, 2), 0);
  // Once a list exists, null is a bad argument (4) and no longer a missing list (25).
  EXPECT_EQ(a.Remove(nullptr), 4);
  // A surface from another output is refused before anything is released, so b keeps it with its
  // pixels.
  EXPECT_EQ(a.Remove(theirs), 25);
  EXPECT_EQ(b.Count(), 1);
  EXPECT_NE(theirs->Pixels(), nullptr);  // still alive
  EXPECT_EQ(a.Remove(mine), 0);
}

}  // namespace
}  // namespace kestra
