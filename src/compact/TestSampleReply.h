#pragma once

#include <QString>

// The developer test page's statistics reply of one working miner with three hash boards of
// 126 chips: our own synthetic text in the form of the maker's "estats" reply, which the
// reply parser reads whole.
class TestSampleReply
{
public:
    TestSampleReply() = delete;

    static const QString &text();
};
