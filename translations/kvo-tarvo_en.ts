<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Apply</name>
    <message>
        <source>取色键无效,请设置为其他键</source>
        <translation>The colour-pick key cannot be used; choose another function for it</translation>
    </message>
</context>
<context>
    <name>AboutWindow</name>
    <message>
        <source>关于 %1</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>许可</source>
        <translation>Licence</translation>
    </message>
    <message>
        <source>专有软件，保留所有权利</source>
        <translation>Proprietary software, all rights reserved</translation>
    </message>
    <message>
        <source>网址</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>所用的库</source>
        <translation>Libraries</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Qt %1：窗口、托盘与 D-Bus</source>
        <translation>Qt %1: windows, tray and D-Bus</translation>
    </message>
    <message>
        <source>libudev：查找鼠标</source>
        <translation>libudev: finding the mouse</translation>
    </message>
    <message>
        <source>Xlib 与 XTest：按键与指针</source>
        <translation>Xlib and XTest: keys and pointer</translation>
    </message>
    <message>
        <source>fontconfig：字体</source>
        <translation>fontconfig: fonts</translation>
    </message>
</context>
<context>
    <name>AdvancedPage</name>
    <message>
        <source>已有名为“%1”的宏，没有添加新宏；列表中已选中它。</source>
        <translation>A macro named “%1” already exists, so no macro was added; it is now selected in the list.</translation>
    </message>
    <message>
        <source>、</source>
        <extracomment>Between the buttons of one profile.</extracomment>
        <translation>, </translation>
    </message>
    <message>
        <source>按键 %1</source>
        <translation>button %1</translation>
    </message>
    <message>
        <source>配置 %1：%2</source>
        <translation>Profile %1: %2</translation>
    </message>
    <message>
        <source>宏“%1”由这些按键播放：
%2
删除后它们改为“无功能”，其它宏的按键不变。
是否删除？</source>
        <translation>The macro “%1” is played by these buttons:
%2
Once it is deleted they get “No function”; the buttons of the other macros stay as they are.
Delete it?</translation>
    </message>
    <message>
        <source>删除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>请插入【岚枢】USB鼠标</source>
        <translation>Please plug in the KVO Tarvo USB mouse</translation>
    </message>
    <message>
        <source>恢复默认将改写全部5个配置和宏文件 Macro.dat，当前的设置和宏将丢失。
是否继续？</source>
        <translation>Restoring the defaults rewrites all 5 profiles and the macro file Macro.dat; the current settings and macros will be lost.
Continue?</translation>
    </message>
    <message>
        <source>继续(&amp;C)</source>
        <translation>&amp;Continue</translation>
    </message>
    <message>
        <source>%1 - 配置 %2</source>
        <translation>%1 - Profile %2</translation>
    </message>
    <message>
        <source>登录时启动(&amp;L)</source>
        <translation>Start at &amp;login</translation>
    </message>
    <message>
        <source>按程序切换配置(&amp;P)...</source>
        <translation>Switch &amp;profile by program...</translation>
    </message>
    <message>
        <source>最小化(&amp;N)</source>
        <translation>Mi&amp;nimize</translation>
    </message>
    <message>
        <source>关闭(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>岚枢6键宏编程游戏鼠</source>
        <translation>KVO Tarvo 6-button macro gaming mouse</translation>
    </message>
    <message>
        <source>配置 %1 有未保存的修改。
是否保存？</source>
        <translation>Profile %1 has unsaved changes.
Save them?</translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>显示界面(&amp;S)</source>
        <translation>&amp;Show window</translation>
    </message>
    <message>
        <source>配置 %1(&amp;%1)</source>
        <translation>Profile &amp;%1</translation>
    </message>
    <message>
        <source>退出驱动(&amp;X)</source>
        <translation>E&amp;xit driver</translation>
    </message>
    <message>
        <source>%1 - DPI %2（第 %3 档）</source>
        <translation>%1 - DPI %2 (level %3)</translation>
    </message>
    <message>
        <source>不保存(&amp;D)</source>
        <translation>&amp;Don't save</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Restore defaults</translation>
    </message>
    <message>
        <source>关于 KVO_Tarvo(&amp;A)...</source>
        <translation>&amp;About KVO Tarvo...</translation>
    </message>
</context>
<context>
    <name>ProgramRulesDialog</name>
    <message>
        <source>保持不变</source>
        <translation>Leave unchanged</translation>
    </message>
    <message>
        <source>配置 %1</source>
        <translation>Profile %1</translation>
    </message>
    <message>
        <source>按程序切换配置</source>
        <translation>Switch profile by program</translation>
    </message>
    <message>
        <source>前台程序切换时自动切换配置(&amp;E)</source>
        <translation>Switch profile when the program in front changes (&amp;E)</translation>
    </message>
    <message>
        <source>程序</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>规则</source>
        <translation>Rules</translation>
    </message>
    <message>
        <source>添加运行中的程序(&amp;R)</source>
        <translation>Add a &amp;running program</translation>
    </message>
    <message>
        <source>程序名，如 firefox</source>
        <translation>Program name, e.g. firefox</translation>
    </message>
    <message>
        <source>添加(&amp;A)</source>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>删除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>运行中(&amp;U)：</source>
        <translation>R&amp;unning:</translation>
    </message>
    <message>
        <source>程序名(&amp;N)：</source>
        <translation>Program &amp;name:</translation>
    </message>
    <message>
        <source>使用(&amp;P)：</source>
        <translation>Use &amp;profile:</translation>
    </message>
    <message>
        <source>其他程序(&amp;O)：</source>
        <translation>&amp;Other programs:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>DarkStyle</name>
    <message>
        <source>岚枢</source>
        <translation>KVO Tarvo</translation>
    </message>
</context>
<context>
    <name>Device</name>
    <message>
        <source>找到了【岚枢】USB鼠标，但无法打开 %1：%2
安装 udev 规则后重新插入鼠标：
%3</source>
        <translation>Found the KVO Tarvo USB mouse, but cannot open %1: %2
Install the udev rule, then plug the mouse in again:
%3</translation>
    </message>
</context>
<context>
    <name>FileDialog</name>
    <message>
        <source>配置文件 (*.ini)</source>
        <translation>Profile files (*.ini)</translation>
    </message>
    <message>
        <source>宏文件 (*.dat)</source>
        <translation>Macro files (*.dat)</translation>
    </message>
</context>
<context>
    <name>InputChoice</name>
    <message>
        <source>无法打开 uinput，按键无法发出：请安装 udev 规则 60-kvo-tarvo.rules</source>
        <translation>Cannot send keys without uinput: install 60-kvo-tarvo.rules</translation>
    </message>
</context>
<context>
    <name>KeyNames</name>
    <message>
        <source>空格</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>左方向键</source>
        <translation>Left arrow</translation>
    </message>
    <message>
        <source>上方向键</source>
        <translation>Up arrow</translation>
    </message>
    <message>
        <source>右方向键</source>
        <translation>Right arrow</translation>
    </message>
    <message>
        <source>下方向键</source>
        <translation>Down arrow</translation>
    </message>
    <message>
        <source>左Win</source>
        <translation>Left Win</translation>
    </message>
    <message>
        <source>右Win</source>
        <translation>Right Win</translation>
    </message>
    <message>
        <source>菜单键</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>睡眠</source>
        <translation>Sleep</translation>
    </message>
    <message>
        <source>小键盘 *</source>
        <translation>Num *</translation>
    </message>
    <message>
        <source>小键盘 +</source>
        <translation>Num +</translation>
    </message>
    <message>
        <source>小键盘分隔键</source>
        <translation>Num Separator</translation>
    </message>
    <message>
        <source>小键盘 -</source>
        <translation>Num -</translation>
    </message>
    <message>
        <source>小键盘 .</source>
        <translation>Num .</translation>
    </message>
    <message>
        <source>小键盘 /</source>
        <translation>Num /</translation>
    </message>
    <message>
        <source>左Shift</source>
        <translation>Left Shift</translation>
    </message>
    <message>
        <source>右Shift</source>
        <translation>Right Shift</translation>
    </message>
    <message>
        <source>左Ctrl</source>
        <translation>Left Ctrl</translation>
    </message>
    <message>
        <source>右Ctrl</source>
        <translation>Right Ctrl</translation>
    </message>
    <message>
        <source>左Alt</source>
        <translation>Left Alt</translation>
    </message>
    <message>
        <source>右Alt</source>
        <translation>Right Alt</translation>
    </message>
    <message>
        <source>鼠标左键</source>
        <translation>Left button</translation>
    </message>
    <message>
        <source>鼠标右键</source>
        <translation>Right button</translation>
    </message>
    <message>
        <source>鼠标中键</source>
        <translation>Middle button</translation>
    </message>
    <message>
        <source>小键盘 %1</source>
        <translation>Num %1</translation>
    </message>
    <message>
        <source>不可录制</source>
        <translation>Not recordable</translation>
    </message>
</context>
<context>
    <name>MacroFile</name>
    <message>
        <source>找不到配置文件</source>
        <translation>Cannot find the configuration file</translation>
    </message>
</context>
<context>
    <name>Menus</name>
    <message>
        <source>左键   </source>
        <translation>Left button   </translation>
    </message>
    <message>
        <source>按下  </source>
        <translation>Press</translation>
    </message>
    <message>
        <source>释放</source>
        <translation>Release</translation>
    </message>
    <message>
        <source>右键</source>
        <translation>Right button</translation>
    </message>
    <message>
        <source>中键</source>
        <translation>Middle button</translation>
    </message>
    <message>
        <source>选项前添加    </source>
        <translation>Add before   </translation>
    </message>
    <message>
        <source>选项后添加 </source>
        <translation>Add after   </translation>
    </message>
    <message>
        <source>修改延迟</source>
        <translation>Change delay</translation>
    </message>
    <message>
        <source>删除此项</source>
        <translation>Delete this event</translation>
    </message>
</context>
<context>
    <name>PaintPlan</name>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>录制</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>驱动运行中...</source>
        <translation>Driver running...</translation>
    </message>
    <message>
        <source>配置完成，请点击鼠标第[%1]键运行驱动</source>
        <translation>Setup done: press mouse button [%1] to run the driver</translation>
    </message>
    <message>
        <source>鼠标已断开，请重新插入【岚枢】USB鼠标</source>
        <translation>Mouse unplugged: plug the KVO Tarvo USB mouse in again</translation>
    </message>
    <message>
        <source>请插入【岚枢】USB鼠标</source>
        <translation>Please plug in the KVO Tarvo USB mouse</translation>
    </message>
    <message>
        <source>配置文件已损坏，已恢复默认设置</source>
        <translation>The profile file was damaged; defaults restored</translation>
    </message>
    <message>
        <source>录制中：只记录在本窗口中按下的键</source>
        <translation>Recording: only keys pressed in this window count</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
</context>
<context>
    <name>ProfileFollow</name>
    <message>
        <source>有未保存的修改，未切换到配置 %1</source>
        <translation>Unsaved changes: did not switch to profile %1</translation>
    </message>
    <message>
        <source>宏正在播放，未切换到配置 %1</source>
        <translation>A macro is playing: did not switch to profile %1</translation>
    </message>
</context>
<context>
    <name>ProfileFollower</name>
    <message>
        <source>Wayland 会话无法得知前台程序，按程序切换配置不可用</source>
        <translation>A Wayland session does not tell which program is in front, so switching profiles by program is not available</translation>
    </message>
    <message>
        <source>按程序切换配置不可用：%1</source>
        <translation>Switching profiles by program is not available: %1</translation>
    </message>
</context>
<context>
    <name>ProfileTransfer</name>
    <message>
        <source>配置%1</source>
        <translation>profile%1</translation>
    </message>
    <message>
        <source>配置已导出到 %1</source>
        <translation>Profile exported to %1</translation>
    </message>
    <message>
        <source>%1 中没有导出的配置</source>
        <translation>%1 holds no exported profile</translation>
    </message>
    <message>
        <source>已从 %1 导入配置（未保存）</source>
        <translation>Profile imported from %1 (not saved yet)</translation>
    </message>
</context>
<context>
    <name>QuestionBox</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SaveReport</name>
    <message>
        <source>无法保存文件：%1
%2</source>
        <translation>Cannot save the file: %1
%2</translation>
    </message>
    <message>
        <source>没有写入权限</source>
        <translation>No permission to write</translation>
    </message>
    <message>
        <source>文件系统只读</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>磁盘已满</source>
        <translation>Disk full</translation>
    </message>
    <message>
        <source>超出磁盘配额</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <source>文件夹不存在</source>
        <translation>The folder does not exist</translation>
    </message>
    <message>
        <source>同名文件夹已存在</source>
        <translation>A folder of that name exists</translation>
    </message>
    <message>
        <source>符号链接过多</source>
        <translation>Too many symbolic links</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>Not a regular file</translation>
    </message>
    <message>
        <source>读写错误</source>
        <translation>Input/output error</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>SkinFiles</name>
    <message>
        <source>找不到配置文件：%1</source>
        <translation>Cannot find the configuration file: %1</translation>
    </message>
    <message>
        <source>加载ini错误！%1
%2 个值格式错误（逗号多于六个）</source>
        <translation>Error loading the ini file! %1
%2 values are badly written (more than six commas)</translation>
    </message>
</context>
<context>
    <name>SkinImages</name>
    <message>
        <source>图片太大，没有加载：%1
%2×%3 像素，此皮肤最多 %4×%5 像素</source>
        <translation>Image too large, not loaded: %1
%2×%3 pixels; this skin takes at most %4×%5 pixels</translation>
    </message>
</context>
<context>
    <name>WindowShape</name>
    <message>
        <source>无法加载皮肤图片：%1</source>
        <translation>Cannot load the skin image: %1</translation>
    </message>
</context>
</TS>
