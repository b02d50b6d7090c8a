/*
 * Puts a list of fixed-size records through one set of expectations twice, once made by
 * list_create and once by list_create_locked. A record is reached by its id through list_get and
 * traced back to that id with list_id_of. Removed ids wait on a stack and are handed out again,
 * last removed first, before a new number is taken. SetUp makes a fresh list for each
 * parameterised test, so the expected ids start at 1. The failure test makes its own list and
 * reads the alerts from a recorder.
 */
#include "runtime/core/object_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "runtime/base/errors.h"
#include "support/message_box_recorder.h"

namespace {

struct sample {
  std::uint64_t a;
  char text[13];  // an odd size: records are padded, ids stay aligned
};

class ObjectListTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    list = GetParam() ? rt::list_create_locked(sizeof(sample)) : rt::list_create(sizeof(sample));
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override { rt::list_destroy(list); }
  sample* get(int id) { return static_cast<sample*>(rt::list_get(list, id)); }
  rt::object_list* list = nullptr;
};

TEST_P(ObjectListTest, IdsCountFromOneAndARemovedIdComesBackZeroFilled) {
  EXPECT_EQ(rt::list_add(list), 1);
  EXPECT_EQ(rt::list_add(list), 2);
  EXPECT_EQ(rt::list_add(list), 3);
  sample* second = get(2);
  ASSERT_NE(second, nullptr);
  second->a = 77;
  std::strcpy(second->text, "dirty");
  EXPECT_EQ(rt::list_remove(list, 2), -1);
  EXPECT_EQ(get(2), nullptr);
  // The pointer now belongs to no live id, so the lookup by address must give 0 until id 2 is
  // handed out again.
  EXPECT_EQ(rt::list_id_of(list, second), 0);
  EXPECT_EQ(rt::list_add(list), 2);
  EXPECT_EQ(get(2), second);  // the same memory, cleared
  EXPECT_EQ(second->a, 0u);
  EXPECT_EQ(second->text[0], 0);
  EXPECT_EQ(rt::list_id_of(list, second), 2);
  EXPECT_EQ(rt::list_add(list), 4);
}

TEST_P(ObjectListTest, RemovingWhatIsNotThereReturnsZeroAndChangesNothing) {
  ASSERT_EQ(rt::list_add(list), 1);
  ASSERT_EQ(rt::list_add(list), 2);
  ASSERT_EQ(rt::list_remove(list, 1), -1);
  // Id 1 is already removed, 0 and -1 lie below the first id, 3 is one past the last and 1000 far
  // past it.
  for (int id : {1, 0, -1, 3, 1000}) EXPECT_EQ(rt::list_remove(list, id), 0) << id;
  EXPECT_NE(get(2), nullptr);
  for (int id : {0, -5, 3}) EXPECT_EQ(get(id), nullptr) << id;
  // id 1 went on the free stack only once: the next two adds give 1 and then a new id.
  EXPECT_EQ(rt::list_add(list), 1);
  EXPECT_EQ(rt::list_add(list), 3);
}

TEST_P(ObjectListTest, RecordsKeepTheirAddressAndContentWhileTheListGrows) {
  std::vector<sample*> records;
  for (int i = 1; i <= 200; ++i) {
    ASSERT_EQ(rt::list_add(list), i);
    sample* record = get(i);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(record) % alignof(std::uint64_t), 0u);
    record->a = static_cast<std::uint64_t>(i) * 1000;
    records.push_back(record);
  }
  // A set drops equal addresses, so 200 entries mean that no two ids share a record.
  std::set<sample*> distinct(records.begin(), records.end());
  EXPECT_EQ(distinct.size(), records.size());
  for (int i = 1; i <= 200; ++i) {
    EXPECT_EQ(get(i), records[i - 1]);
    EXPECT_EQ(records[i - 1]->a, static_cast<std::uint64_t>(i) * 1000);
    EXPECT_EQ(rt::list_id_of(list, records[i - 1]), i);
  }
  // Removed ids come back last-removed first.
  for (int id : {10, 150, 3}) ASSERT_EQ(rt::list_remove(list, id), -1);
  EXPECT_EQ(rt::list_add(list), 3);
  EXPECT_EQ(rt::list_add(list), 150);
  EXPECT_EQ(rt::list_add(list), 10);
  EXPECT_EQ(rt::list_add(list), 201);
}

INSTANTIATE_TEST_SUITE_P(BothForms, ObjectListTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return info.param ? std::string("locked") : std::string("unlocked");
});

TEST(ObjectListFailure, ARecordThatCannotBeAllocatedShowsTheTwoAlertsAndGivesNoId) {
  test_support::message_box_recorder boxes;
  // 2^62 bytes is more than can be allocated, yet creating the list succeeds: the failure appears
  // only when list_add needs a record.
  const std::size_t huge = std::size_t{1} << 62;
  rt::object_list* list = rt::list_create(huge);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(rt::list_add(list), 0);
  EXPECT_EQ(rt::list_get(list, 1), nullptr);
  EXPECT_EQ(rt::list_remove(list, 1), 0);
  rt::list_destroy(list);
  const std::vector<test_support::shown_box> shown = boxes.boxes();
  ASSERT_EQ(shown.size(), 2u);
  for (const test_support::shown_box& box : shown) EXPECT_EQ(box.title, "Alert");
  EXPECT_EQ(shown[0].text, "list_add: failed to allocate new buffer, structure size:");
  // The reported size is the record size plus 8: 4611686018427387904 + 8 = 4611686018427387912.
  EXPECT_EQ(shown[1].text, std::to_string(huge + 8));
}

}  // namespace
