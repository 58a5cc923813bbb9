#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "QD_MemoryManager.h"

namespace {

char* Alloc(TBigBlockMemMgr& M, std::size_t Size) { return static_cast<char*>(M.Allocate(Size)); }

std::string ErrorOf(TBigBlockMemMgr& M, std::size_t Size) {
  try {
    M.Allocate(Size);
  } catch (const EBigBlockMemMgrErr& E) {
    return E.Message();
  }
  return "no error";
}

}  // namespace

TEST(BigBlockMemMgr, BlocksOfTheLeastSizeOrOfTheRequest) {
  TBigBlockMemMgr M;
  EXPECT_EQ(M.BlockSize(), 4194240);
  EXPECT_EQ(M.BlockCount(), 0);
  EXPECT_EQ(M.CurrentBlock(), -1);
  char* P = Alloc(M, 24);
  ASSERT_EQ(M.BlockCount(), 1);
  EXPECT_EQ(M.Blocks(0).Size, 4194240u);
  EXPECT_EQ(M.Blocks(0).Base, P);
  EXPECT_EQ(M.Blocks(0).Live, 1);
  for (int I = 0; I < 24; ++I) EXPECT_EQ(P[I], 0);
  char* Big = Alloc(M, 5000000);
  ASSERT_EQ(M.BlockCount(), 2);
  // Exactly the request (plus the red zone of sanitizer builds).
  EXPECT_EQ(M.Blocks(1).Size, 5000000u + TBigBlockMemMgr::RedZone);
  EXPECT_EQ(M.Blocks(1).Base, Big);
  EXPECT_EQ(M.CurrentBlock(), 1);
  EXPECT_EQ(M.BytesHeld(), 4194240u + 5000000u + TBigBlockMemMgr::RedZone);
}

TEST(BigBlockMemMgr, ChunksBackToBackAndBlockReleasedWithItsLastChunk) {
  TBigBlockMemMgr M;
  const std::ptrdiff_t Gap = TBigBlockMemMgr::RedZone;  // 0 outside sanitizer builds
  char* A = Alloc(M, 16);
  char* B = Alloc(M, 16);
  EXPECT_EQ(B - A, 16 + Gap);
  char* C = Alloc(M, 12);  // sizes are rounded up to 8 bytes
  char* D = Alloc(M, 4);
  EXPECT_EQ(C - B, 16 + Gap);
  EXPECT_EQ(D - C, 16 + Gap);
  EXPECT_EQ(M.Blocks(0).Live, 4);
  EXPECT_EQ(M.Free(A), 0);
  EXPECT_EQ(M.Free(C), 0);
  EXPECT_EQ(M.Free(D), 0);
  EXPECT_EQ(M.Blocks(0).Live, 1);
  EXPECT_EQ(M.Free(B), 0);
  EXPECT_EQ(M.BlockCount(), 0);
  EXPECT_EQ(M.CurrentBlock(), -1);
  EXPECT_EQ(M.BytesHeld(), 0u);
}

TEST(BigBlockMemMgr, AfterTheNewestBlockGoesTheNewestRemainingServes) {
  TBigBlockMemMgr M;
  const std::size_t Half = 2000000;
  char* Old = Alloc(M, Half);        // block 0, room left for another Half
  char* Newest = Alloc(M, 5000000);  // block 1, exactly its size
  ASSERT_EQ(M.BlockCount(), 2);
  EXPECT_EQ(M.Free(Newest), 0);
  ASSERT_EQ(M.BlockCount(), 1);
  EXPECT_EQ(M.CurrentBlock(), 0);
  char* Next = Alloc(M, Half);  // fits behind Old
  EXPECT_EQ(Next, Old + TBigBlockMemMgr::ChunkSize(Half));
  EXPECT_EQ(M.BlockCount(), 1);
  char* Other = Alloc(M, Half);  // no room left: a new block
  EXPECT_EQ(M.BlockCount(), 2);
  EXPECT_EQ(M.Blocks(1).Base, Other);
  // Space below Last is never handed out again, even after its chunk was released.
  EXPECT_EQ(M.Free(Next), 0);
  EXPECT_EQ(M.Blocks(0).Live, 1);
  EXPECT_EQ(Alloc(M, 8), Other + TBigBlockMemMgr::ChunkSize(Half));
}

TEST(BigBlockMemMgr, ReallocateInPlaceOnlyForTheMostRecentChunk) {
  TBigBlockMemMgr M;
  char* A = Alloc(M, 16);
  std::memcpy(A, "0123456789abcdef", 16);
  char* B = Alloc(M, 8);
  EXPECT_EQ(M.Reallocate(B, 64), B);  // the most recent chunk grows in place
  EXPECT_EQ(M.Blocks(0).LastSize, TBigBlockMemMgr::ChunkSize(64));
  char* A2 = static_cast<char*>(M.Reallocate(A, 32));  // an older chunk moves
  EXPECT_NE(A2, A);
  EXPECT_EQ(A2, B + TBigBlockMemMgr::ChunkSize(64));
  EXPECT_EQ(std::memcmp(A2, "0123456789abcdef", 16), 0);
  EXPECT_EQ(M.Blocks(0).Live, 2);
  int Outside = 0;
  EXPECT_EQ(M.Reallocate(&Outside, 8), nullptr);
  // The most recent chunk of a full block moves into a new block.
  TBigBlockMemMgr N;
  char* Full = Alloc(N, static_cast<std::size_t>(N.BlockSize()));
  std::memset(Full, 7, 100);
  char* Moved = static_cast<char*>(N.Reallocate(Full, static_cast<std::size_t>(N.BlockSize()) + 8));
  EXPECT_NE(Moved, Full);
  EXPECT_EQ(Moved[99], 7);
  EXPECT_EQ(N.BlockCount(), 1);  // the old block emptied and went back
}

TEST(BigBlockMemMgr, ActivationCountAndServing) {
  EXPECT_EQ(ServingMemMgr(), nullptr);
  {
    TBigBlockMemMgr M;
    M.Activate();
    M.Activate();
    M.Deactivate();
    EXPECT_TRUE(M.Active());
    EXPECT_EQ(ServingMemMgr(), &M);
    M.Deactivate();
    M.Deactivate();  // never below 0
    EXPECT_FALSE(M.Active());
    EXPECT_EQ(M.ActivationCount(), 0);
    EXPECT_EQ(ServingMemMgr(), nullptr);
    M.Activate();
  }  // destroying an active manager stops it serving
  EXPECT_EQ(ServingMemMgr(), nullptr);

  TBigBlockMemMgr A, B;
  A.Activate();
  B.Activate();
  EXPECT_EQ(ServingMemMgr(), &B);
  B.Deactivate();  // serving goes back to the manager still active
  EXPECT_EQ(ServingMemMgr(), &A);
  A.Deactivate();
  EXPECT_EQ(ServingMemMgr(), nullptr);
  {
    TMemMgrActivation Guard(&A);
    EXPECT_EQ(ServingMemMgr(), &A);
    EXPECT_THROW((TMemMgrActivation(&A), throw std::runtime_error("x")), std::runtime_error);
    EXPECT_EQ(A.ActivationCount(), 1);
  }
  EXPECT_FALSE(A.Active());
}

TEST(BigBlockMemMgr, FreeAllKeepsTheActivationCount) {
  TBigBlockMemMgr M;
  M.Activate();
  Alloc(M, 100);
  Alloc(M, 5000000);
  M.FreeAll();
  EXPECT_EQ(M.BlockCount(), 0);
  EXPECT_EQ(M.TableCapacity(), 0);
  EXPECT_EQ(M.CurrentBlock(), -1);
  EXPECT_TRUE(M.Active());
  EXPECT_NE(Alloc(M, 8), nullptr);
  EXPECT_EQ(M.BlockCount(), 1);
  M.Deactivate();
}

TEST(BigBlockMemMgr, BlockTableGrowthSequence) {
  TBigBlockMemMgr M;
  std::vector<std::pair<int, int>> Steps;  // (block number obtained, new table capacity)
  int Last = 0;
  for (int Block = 1; Block <= 100; ++Block) {
    Alloc(M, static_cast<std::size_t>(M.BlockSize()));  // fills a block of its own
    ASSERT_EQ(M.BlockCount(), Block);
    if (M.TableCapacity() != Last) {
      Last = M.TableCapacity();
      Steps.emplace_back(Block, Last);
    }
  }
  EXPECT_EQ(Steps,
            (std::vector<std::pair<int, int>>{
                {1, 4}, {5, 8}, {9, 12}, {13, 28}, {29, 44}, {45, 60}, {61, 76}, {77, 95}, {96, 118}}));
  // Releasing a middle block moves the later records down.
  char* Third = M.Blocks(2).Base;
  char* Fourth = M.Blocks(3).Base;
  EXPECT_EQ(M.Free(Third), 0);
  EXPECT_EQ(M.Blocks(2).Base, Fourth);
  EXPECT_EQ(M.BlockCount(), 99);
}

TEST(BigBlockMemMgr, ReleasingAnAddressOutsideItsBlocks) {
  TBigBlockMemMgr M;
  int* Before = new int(5);  // obtained before activation, from the heap
  M.Activate();
  EXPECT_NE(M.Free(Before), 0);
  EXPECT_TRUE(M.Active());  // the manager itself leaves the activation count alone
  M.Deactivate();
  delete Before;

  // Through the arena an address is given back to its owner, found by address.
  TBigBlockMemMgr A;
  void* FromHeap = ArenaAlloc(40);
  EXPECT_FALSE(A.Owns(FromHeap));
  void* InA;
  {
    TMemMgrActivation Guard(&A);
    InA = ArenaAlloc(40);
    EXPECT_TRUE(A.Owns(InA));
    ArenaFree(FromHeap);  // heap memory goes back to the heap while A serves
  }
  {
    TMemMgrActivation Guard(&A);
    ArenaAlloc(8);
  }
  TBigBlockMemMgr B;
  {
    TMemMgrActivation Guard(&B);
    ArenaFree(InA);  // A's chunk goes back to A although B serves
  }
  EXPECT_EQ(A.Blocks(0).Live, 1);

  // An address inside a block that was never handed out is an invalid pointer.
  char* volatile Untouched = A.Blocks(0).Last + 1000;
  try {
    ArenaFree(Untouched);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidPointer& E) {
    EXPECT_EQ(E.Message(), "Invalid pointer operation");
  }
}

TEST(BigBlockMemMgr, RefusedBlocksRaiseTheManagersError) {
  TBigBlockMemMgr M;
  M.SetByteBudget(10000000);
  Alloc(M, 16);
  Alloc(M, 5000000);
  EXPECT_EQ(ErrorOf(M, 100), "Не удается выделить кусок памяти размером 4194240 байт");
  // The blocks and the table stay as they were, and the current block is the last record.
  EXPECT_EQ(M.BlockCount(), 2);
  EXPECT_EQ(M.CurrentBlock(), 1);
  M.SetByteBudget(DefaultByteBudget());
  EXPECT_GT(DefaultByteBudget(), 0u);
  // A request that the operating system cannot map.
  const std::size_t Huge = std::size_t(1) << 50;
  M.SetByteBudget(static_cast<std::size_t>(-1));
  EXPECT_EQ(ErrorOf(M, Huge), "Не удается выделить кусок памяти размером " +
                                  std::to_string(TBigBlockMemMgr::ChunkSize(Huge)) + " байт");
  EXPECT_EQ(M.BlockCount(), 2);
  EXPECT_NE(Alloc(M, 8), nullptr);
  EXPECT_THROW(M.Allocate(0), EAssertionFailed);
  EXPECT_THROW(M.Free(nullptr), EAssertionFailed);
}

TEST(BigBlockMemMgr, DefaultBudgetIsThreeQuartersOfPhysicalMemoryAndSettable) {
  const std::size_t Default = DefaultByteBudget();
  const std::size_t Physical =
      static_cast<std::size_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::size_t>(sysconf(_SC_PAGE_SIZE));
  EXPECT_LE(Default, Physical / 4 * 3 + 4096);
  EXPECT_GE(Default, Physical / 4 * 3 - 16384);
  SetDefaultByteBudget(12345678);
  TBigBlockMemMgr M;
  EXPECT_EQ(M.ByteBudget(), 12345678u);
  SetDefaultByteBudget(Default);
}

TEST(BigBlockMemMgr, AllManagersTogetherKeepTheTotalBudget) {
  const std::size_t Before = TotalBytesHeld();
  SetTotalByteBudget(Before + 3 * std::size_t(TBigBlockMemMgr::DefaultBlockSize));
  {
    TBigBlockMemMgr A, B;  // each within its own budget
    Alloc(A, 16);
    Alloc(A, 5000000);
    EXPECT_EQ(TotalBytesHeld(),
              Before + std::size_t(TBigBlockMemMgr::DefaultBlockSize) + TBigBlockMemMgr::ChunkSize(5000000));
    EXPECT_EQ(ErrorOf(B, 16), "Не удается выделить кусок памяти размером 4194240 байт");
    EXPECT_EQ(B.BlockCount(), 0);
  }
  EXPECT_EQ(TotalBytesHeld(), Before);  // released blocks leave the total
  SetTotalByteBudget(0);                // back to the default budget
  EXPECT_EQ(TotalByteBudget(), DefaultByteBudget());
}

TEST(BigBlockMemMgr, ArenaAllocatorAndArenaObjects) {
  struct Node : TArenaAllocated {
    int Key[3] = {1, 2, 3};
  };
  TBigBlockMemMgr M;
  Node* InArena;
  std::vector<int, TArenaAllocator<int>>* V;
  {
    TMemMgrActivation Guard(&M);
    InArena = new Node();
    V = new std::vector<int, TArenaAllocator<int>>(100, 7);  // the vector object itself from the heap
  }
  EXPECT_TRUE(M.Owns(InArena));
  EXPECT_TRUE(M.Owns(V->data()));
  EXPECT_FALSE(M.Owns(V));
  Node* OnHeap = new Node();
  EXPECT_FALSE(M.Owns(OnHeap));
  delete OnHeap;
  delete InArena;
  delete V;
  EXPECT_EQ(M.BlockCount(), 0);  // the last chunk gone, the block went back
}

#if SOLVANE_ARENA_POISON
TEST(BigBlockMemMgrDeathTest, AnOverflowIntoTheNextChunkIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        TBigBlockMemMgr M;
        int* A = static_cast<int*>(M.Allocate(4 * sizeof(int)));
        int* B = static_cast<int*>(M.Allocate(4 * sizeof(int)));
        B[0] = 1;
        volatile int* Write = A;
        Write[4] = 42;  // one past the end of A, towards B
      },
      "AddressSanitizer: use-after-poison");
  EXPECT_DEATH(
      {
        TBigBlockMemMgr M;
        int* A = static_cast<int*>(M.Allocate(3 * sizeof(int)));
        M.Allocate(4 * sizeof(int));
        volatile int* Write = A;
        Write[3] = 42;  // into the padding that rounds A up to 8 bytes
      },
      "AddressSanitizer");
  EXPECT_DEATH(
      {
        TBigBlockMemMgr M;
        int* A = static_cast<int*>(M.Allocate(4 * sizeof(int)));
        volatile int* Read = A;
        std::printf("%d\n", Read[4]);  // past the end of the block's handed-out space
      },
      "AddressSanitizer: use-after-poison");
}
#else
TEST(BigBlockMemMgrDeathTest, AnOverflowIntoTheNextChunkIsReported) {
  GTEST_SKIP() << "needs an AddressSanitizer build (SOLVANE_SANITIZE)";
}
#endif
