/*
 * Holds the index of the shown page and announces each accepted tap; an index outside 0 to 2 is
 * ignored.
 */
#include "MainViewModel.h"

#include "core/log/Logger.h"

MainViewModel::MainViewModel(QObject *parent)
    : QObject(parent)
{
}

MainViewModel::~MainViewModel()
{
    logger.i(QStringLiteral(u"底部导航栏[销毁]完毕"));
}

void MainViewModel::onInit()
{
    _doInit();
}

void MainViewModel::_doInit()
{
    logger.i(QStringLiteral(u"底部导航栏[初始化]完毕"));
}

void MainViewModel::onBottomNavTap(int index)
{
    if (index < 0 || index >= pageCount)
        return;
    m_currentIndex = index;
    emit currentIndexChanged(index);
}
