#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own, when a layer that
must stay free of the GUI includes a Qt Gui or Qt Widgets header, or when a screen family
breaks the family rules below with an offence that the list of known offences does not hold.

usage: check_layers.py <src dir> [--qt-include-dir DIR] [--exceptions FILE] [--list-offenders]
       check_layers.py --self-check

The layers, bottom up: core, l10n, data, ui, then platform and app_state beside each
other, services, features, host. A file may include its own layer and the layers below it,
never a layer beside or above it. With
--qt-include-dir (the folder holding QtGui/ and QtWidgets/), a bare include such as
<QPainter> is recognised as a Gui header by the files Qt installs there; without it only
<QtGui/...> and <QtWidgets/...> includes are seen.

The family rules, for the files under features/ (a family is the first folder below it):
  view-repository    only a family's state/ and flow/ folders (at any depth) reach repositories:
                     a file outside them (a view/ or face/ folder, the family's own top folder)
                     includes no "data/repositories/..." header but the plain value headers
                     named *_models.h, and no provider header of a repository object (any
                     "*_repository_provider.h"); it reads watched values from its family's
                     state and writes through its family's flows;
  repository-provider  a header that declares a provider of a repository object is named
                     *_repository_provider.h, so that the read headers beside it (the watched
                     values a screen reads) stay free of it and the rule above sees it;
  models-repository  a data/repositories/*_models.h declares no repository class (a class or
                     struct named *Repository), so that what views may include stays plain;
  family-widgets     a file of one family includes no widget header of another family. A
                     header of another family is open when it lies in a state/, flow/ or face/
                     folder of it (at any depth: products/editor/state/ too); face/ holds what
                     a family lets others embed (a sheet, a card, a picker). One in a view/
                     folder is closed, and in a family or folder without view/ a header is
                     closed when it is a widget header: it includes a Qt Widgets header or a
                     "ui/..." header, or names QWidget. Its providers, flows and plain helpers
                     stay open.
  face-own           a file in a face/ folder (at any depth) includes of another family only
                     headers in its state/ or flow/ folders: a face is built on its own family,
                     and reaches another family's data through that family's state and flows,
                     never through its face, its views or its other widgets, so that embedding
                     one face never pulls in a second family's widgets;
  family-folder      every folder below features/ is a family: there is no shared folder
                     (features/common), and a file in one fails, since what one family shows
                     inside another lives in the owner's face/.
  flow-container     a file in a flow/ folder neither includes the state container's header nor
                     names ProviderContainer: a flow is built from the ports its family's
                     state/ makes, so that tests build it from plain functions;
  item-class         no class in features/ derives from a Qt item model, proxy model, item
                     view or item delegate (QAbstractItemModel, QAbstractListModel, ...,
                     QStyledItemDelegate, and the Qt classes built on them): the list kit of
                     ui/lists holds those.
The route strings, for the files under features/:
  route-string       no string literal names a location of the location table
                     (app_state/router/route_table.cpp): neither one of its paths or patterns
                     ("/tables", "/products/:id/edit"), nor a path one matches ("/products/p1",
                     "/products?filter=x"), nor the start of one before a parameter
                     ("/products/" + id); and no literal beginning with "/" is handed to a
                     router's go, push or replace. Families reach each other's pages through
                     the typed functions of app_state::Routes. Comments may name paths; a
                     route string always fails (it has no exceptions file).

The ui rule: no file under ui/ includes a "data/..." header. The shared controls show what
their owner hands them; what reads the database (a repository, a provider, a row type) is a
family's, so a widget that needs it lives in that family's face/ or view/. The layer order
alone would let ui/ include data/, which lies below it.

Today's offences of the family rules are listed in the exceptions file (tools/layer_exceptions.txt
by default), one "rule path" per line, sorted. The list only shrinks: an offence it does not
hold fails the check, and so does an entry that no longer offends. --list-offenders prints
today's offences in the file's format, header included.
"""

import argparse
import os
import re
import sys
import tempfile

RANK = {
    'core': 0,
    'l10n': 1,
    'data': 2,
    'ui': 3,
    'platform': 4, 'app_state': 4,
    'services': 5,
    'features': 6,
    'host': 7,
}
# l10n sits between core and data, so a Gui header there would reach data as well.
NO_GUI = {'core', 'l10n', 'data'}
GUI_MODULES = ('QtGui', 'QtWidgets')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc')

QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ANGLED = re.compile(r'^\s*#\s*include\s+<([^>]+)>')


def gui_header_names(qt_include_dir):
    names = set()
    if qt_include_dir:
        for module in GUI_MODULES:
            folder = os.path.join(qt_include_dir, module)
            if os.path.isdir(folder):
                names.update(n for n in os.listdir(folder) if n.startswith('Q') and '.' not in n)
    return names


def is_gui_header(name, gui_names):
    first = name.split('/', 1)[0]
    return first in GUI_MODULES or name in gui_names


# The system actor's maker: the program's own set-up paths only, so that no screen's session can
# pass the system actor to a repository.
SETUP_AUTHORITY = 'data/repositories/setup_authority.h'
SETUP_PATHS = {
    'data/repositories/offline_store.cpp',
    'data/cloud/device_registration_store.cpp',
    'features/onboarding/state/onboarding_ports.cpp',
}


def check(src_dir, gui_names):
    problems = []
    for root, _dirs, files in os.walk(src_dir):
        for file_name in sorted(files):
            if not file_name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, file_name)
            rel = os.path.relpath(path, src_dir).replace(os.sep, '/')
            layer = rel.split('/', 1)[0]
            if layer not in RANK:
                continue
            with open(path, encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    where = '%s:%d' % (rel, number)
                    quoted = QUOTED.match(line)
                    if quoted and quoted.group(1) == SETUP_AUTHORITY and rel not in SETUP_PATHS:
                        problems.append('%s: %s includes "%s", which only the set-up paths may include'
                                        % (where, rel, SETUP_AUTHORITY))
                    if quoted:
                        target = quoted.group(1).split('/', 1)[0]
                        if target in RANK and RANK[target] > RANK[layer]:
                            problems.append('%s: %s (layer %s) includes "%s" of the higher layer %s'
                                            % (where, rel, layer, quoted.group(1), target))
                        elif target in RANK and target != layer and RANK[target] == RANK[layer]:
                            problems.append('%s: %s (layer %s) includes "%s" of the layer %s beside it'
                                            % (where, rel, layer, quoted.group(1), target))
                        continue
                    angled = ANGLED.match(line)
                    if angled and layer in NO_GUI and is_gui_header(angled.group(1), gui_names):
                        problems.append('%s: %s (layer %s) includes the GUI header <%s>'
                                        % (where, rel, layer, angled.group(1)))
    return problems


# The container a flow must not reach: its header or its class's name outside comments.
CONTAINER_NAME = re.compile(r'core/state/provider_container\.h|\bProviderContainer\b')
FAMILY_RULES = ('face-own', 'family-folder', 'family-widgets', 'flow-container', 'item-class', 'models-repository',
                'repository-provider', 'view-repository')
OPEN_FOLDERS = {'state', 'flow', 'face'}
# The Qt classes the list kit owns, and the Qt classes built on them.
ITEM_CLASSES = {
    'QAbstractItemModel', 'QAbstractListModel', 'QAbstractTableModel', 'QAbstractProxyModel',
    'QSortFilterProxyModel', 'QIdentityProxyModel', 'QTransposeProxyModel', 'QConcatenateTablesProxyModel',
    'QStandardItemModel', 'QStringListModel', 'QFileSystemModel',
    'QAbstractItemView', 'QListView', 'QTreeView', 'QTableView', 'QColumnView', 'QHeaderView', 'QUndoView',
    'QListWidget', 'QTreeWidget', 'QTableWidget',
    'QAbstractItemDelegate', 'QStyledItemDelegate', 'QItemDelegate',
}
EXCEPTIONS_HEADER = '''\
# Known offences of the family rules of tools/check_layers.py, one "rule path" per line, sorted.
# This list only shrinks: a new offence fails the layer check, and so does an entry that no
# longer offends (remove it). After a fix, regenerate it with (the Qt folder as ctest passes it)
#   tools/check_layers.py src --qt-include-dir <Qt include dir> --list-offenders > tools/layer_exceptions.txt
'''
DEFAULT_EXCEPTIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'layer_exceptions.txt')

COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)
# A class head up to its body: the name (after any export macro) and the base list.
CLASS_HEAD = re.compile(r'\b(?:class|struct)\s+((?:[A-Za-z_]\w*\s+)*?[A-Za-z_]\w*)\s*(?:final\s*)?:(?!:)([^;{}()]*)\{')
REPOSITORY_CLASS = re.compile(r'\b(?:class|struct)\s+(?:[A-Za-z_]\w*\s+)*?(\w*Repository)\b\s*(?:final\b\s*)?[:{]')
WIDGET_NAME = re.compile(r'\bQWidget\b')


def widget_header_names(qt_include_dir):
    names = set()
    if qt_include_dir:
        folder = os.path.join(qt_include_dir, 'QtWidgets')
        if os.path.isdir(folder):
            names.update(n for n in os.listdir(folder) if n.startswith('Q') and '.' not in n)
    return names


def source_files(src_dir, under):
    top = os.path.join(src_dir, under)
    for root, dirs, files in os.walk(top):
        dirs.sort()
        for file_name in sorted(files):
            if file_name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(root, file_name)
                yield os.path.relpath(path, src_dir).replace(os.sep, '/'), path


def read_text(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read()


def is_widget_header(path, widget_names):
    """A header that builds on widgets: it includes a Qt Widgets or a ui/ header, or names QWidget."""
    if not os.path.isfile(path):
        return False
    text = COMMENT.sub('', read_text(path))
    for line in text.splitlines():
        quoted = QUOTED.match(line)
        if quoted and quoted.group(1).startswith('ui/'):
            return True
        angled = ANGLED.match(line)
        if angled and (angled.group(1).split('/', 1)[0] == 'QtWidgets' or angled.group(1) in widget_names):
            return True
    return bool(WIDGET_NAME.search(text))


def closed_family_header(src_dir, target, widget_names):
    """Why another family's header `target` ("features/<family>/...") is closed, or None when it is open."""
    folders = target.split('/')[2:-1]
    if OPEN_FOLDERS.intersection(folders):
        return None
    if 'view' in folders:
        return 'a view of the family'
    if is_widget_header(os.path.join(src_dir, target), widget_names):
        return 'a widget header of the family'
    return None


# The folders of a family that may reach repositories: the writes and the reads over them.
WRITER_FOLDERS = {'state', 'flow'}
REPOSITORY_PROVIDER_SUFFIX = '_repository_provider.h'
# A provider whose value is a repository object: Provider<std::shared_ptr<...Repository>>.
REPOSITORY_PROVIDER_DECL = re.compile(r'\bProvider\s*<\s*(?:std::)?shared_ptr\s*<\s*(?:\w+::)*(\w*Repository)\s*>\s*>')


def repository_include_offence(rel, target):
    """Why the features file `rel` may not include `target`, or None: outside a state/ or flow/
    folder no repository header (but *_models.h) and no repository provider header."""
    if WRITER_FOLDERS.intersection(rel.split('/')[2:-1]):
        return None
    if target.startswith('data/repositories/') and not target.endswith('_models.h'):
        return 'the repository header'
    if target.endswith(REPOSITORY_PROVIDER_SUFFIX):
        return 'the repository provider header'
    return None


def repository_provider_offences(src_dir, offend):
    """Headers that declare a provider of a repository object under another name."""
    for rel, path in source_files(src_dir, ''):
        if not rel.endswith('.h') or rel.endswith(REPOSITORY_PROVIDER_SUFFIX):
            continue
        for name in REPOSITORY_PROVIDER_DECL.findall(COMMENT.sub('', read_text(path))):
            offend('repository-provider', rel, '%s declares a provider of the %s outside a *%s header'
                   % (rel, name, REPOSITORY_PROVIDER_SUFFIX))


# Folders below features/ that are no family: a file in one fails the family-folder rule.
NO_FAMILY = {'common'}
FACE_OPEN_FOLDERS = {'state', 'flow'}


def face_offences(rel, text, offend):
    """The face-own and family-folder offences of one file "features/<family>/...": a face
    reaches other families through their state/ and flow/ only, and no file lies outside a family."""
    parts = rel.split('/')
    family = parts[1]
    if family in NO_FAMILY:
        offend('family-folder', rel, '%s lies in features/%s, which is no family: move it into its owner\'s folder '
               '(what other families embed goes into the owner\'s face/)' % (rel, family))
    if 'face' not in parts[2:-1]:
        return
    for number, line in enumerate(text.splitlines(), 1):
        quoted = QUOTED.match(line)
        if not quoted:
            continue
        target_parts = quoted.group(1).split('/')
        if len(target_parts) < 3 or target_parts[0] != 'features' or target_parts[1] == family:
            continue
        if not FACE_OPEN_FOLDERS.intersection(target_parts[2:-1]):
            offend('face-own', rel, '%s:%d: the face %s (family %s) includes "%s" of the family %s, which is '
                   'neither its state/ nor its flow/' % (rel, number, rel, family, quoted.group(1), target_parts[1]))


def family_offences(src_dir, widget_names):
    """The offences of the family rules: {(rule, path): [messages]}."""
    offences = {}

    def offend(rule, rel, message):
        offences.setdefault((rule, rel), []).append(message)

    repository_provider_offences(src_dir, offend)
    for rel, path in source_files(src_dir, 'data/repositories'):
        if rel.endswith('_models.h'):
            for name in REPOSITORY_CLASS.findall(COMMENT.sub('', read_text(path))):
                offend('models-repository', rel, '%s declares the repository class %s' % (rel, name))
    for rel, path in source_files(src_dir, 'features'):
        parts = rel.split('/')
        if len(parts) < 3:
            continue
        family = parts[1]
        in_flow = 'flow' in parts[2:-1]
        text = read_text(path)
        if in_flow and CONTAINER_NAME.search(COMMENT.sub('', text)):
            offend('flow-container', rel, '%s: the flow %s takes the state container instead of its ports'
                   % (rel, rel))
        for number, line in enumerate(text.splitlines(), 1):
            quoted = QUOTED.match(line)
            if not quoted:
                continue
            target = quoted.group(1)
            where = '%s:%d' % (rel, number)
            what = repository_include_offence(rel, target)
            if what:
                offend('view-repository', rel, '%s: %s, outside state/ and flow/, includes %s "%s"'
                       % (where, rel, what, target))
            target_parts = target.split('/')
            if len(target_parts) >= 3 and target_parts[0] == 'features' and target_parts[1] != family:
                why = closed_family_header(src_dir, target, widget_names)
                if why:
                    offend('family-widgets', rel, '%s: %s (family %s) includes "%s", %s %s'
                           % (where, rel, family, target, why, target_parts[1]))
        face_offences(rel, text, offend)
        for match in CLASS_HEAD.finditer(COMMENT.sub('', text)):
            name = [word for word in match.group(1).split() if word != 'final'][-1]
            for base in match.group(2).split(','):
                words = re.findall(r'[A-Za-z_]\w*', re.sub(r'<.*', '', base))
                if words and words[-1] in ITEM_CLASSES:
                    offend('item-class', rel, '%s declares %s on %s, which belongs in the list kit of ui/lists'
                           % (rel, name, words[-1]))
    return offences


# The ui rule: the shared controls read no data (see the module's doc).
UI_LAYER = 'ui'
DATA_LAYER = 'data'


def ui_data_offences(src_dir):
    """Each include of a data/ header by a file under ui/, as a problem line."""
    problems = []
    for rel, path in source_files(src_dir, UI_LAYER):
        for number, line in enumerate(read_text(path).splitlines(), 1):
            quoted = QUOTED.match(line) or ANGLED.match(line)
            if quoted and quoted.group(1).split('/', 1)[0] == DATA_LAYER:
                problems.append('%s:%d: %s includes "%s": the shared controls read no data; the widget belongs'
                                ' in the face/ of the family that reads it' % (rel, number, rel, quoted.group(1)))
    return problems


def self_check_ui_data():
    files = {
        'ui/controls/amount_field.cpp': '#include "core/money/input.h"\n#include "ui/controls/text_field.h"\n'
                                        '// reads no "data/db/app_database.h"\n',
        'ui/lists/list_model.h': '#include "l10n/gen/app_localizations.h"\n',
        'ui/customers/status_views.h': '#include "data/db/generated/customer_tables.g.h"\n',
        'ui/catalog/product_picture_loader.cpp': '#include "core/state/provider_container.h"\n'
                                                '  #  include <data/images/product_image_providers.h>\n',
        'ui/database_chip.cpp': '#include "database/chip.h"\n#include "ui/data/rows.h"\n',
        'features/customers/face/status_views.h': '#include "data/db/generated/customer_tables.g.h"\n',
    }
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, 'src')
        write_tree(src, files)
        found = sorted(p.split(':', 1)[0] for p in ui_data_offences(src))
    expected = ['ui/catalog/product_picture_loader.cpp', 'ui/customers/status_views.h']
    if found != expected:
        return ['ui reads no data: reported %s, expected %s' % (found, expected)]
    # What left ui/ for a family's face/ stays open to the other families' views; their view/
    # stays closed.
    moved = {
        'features/customers/face/customer_picker_row.h': '#include <QtWidgets/QAbstractButton>\n',
        'features/customers/view/customers_screen.h': '#include <QtWidgets/QWidget>\n',
        'features/pos/view/customer_picker.cpp': '#include "features/customers/face/customer_picker_row.h"\n',
        'features/pos/view/customer_list.cpp': '#include "features/customers/view/customers_screen.h"\n',
    }
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, 'src')
        write_tree(src, moved)
        found = sorted(family_offences(src, set()))
    expected = [('family-widgets', 'features/pos/view/customer_list.cpp')]
    if found != expected:
        return ['a family\'s face/: reported %s, expected %s' % (found, expected)]
    return []


def read_exceptions(path):
    """The entries of the exceptions file and the problems of its form (unknown rule, order, repeats)."""
    entries, problems = [], []
    if not os.path.isfile(path):
        return entries, problems
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            text = line.strip()
            if not text or text.startswith('#'):
                continue
            fields = text.split()
            if len(fields) != 2 or fields[0] not in FAMILY_RULES:
                problems.append('%s:%d: "%s" is no "rule path" entry (rules: %s)'
                                % (path, number, text, ', '.join(FAMILY_RULES)))
                continue
            entry = (fields[0], fields[1])
            if entries and entry <= entries[-1]:
                problems.append('%s:%d: "%s %s" is out of order or repeated (the list is sorted)'
                                % (path, number, entry[0], entry[1]))
            entries.append(entry)
    return entries, problems


def check_family_rules(src_dir, widget_names, exceptions_path):
    offences = family_offences(src_dir, widget_names)
    entries, problems = read_exceptions(exceptions_path)
    known = set(entries)
    for key in sorted(offences):
        if key not in known:
            problems.extend(offences[key])
    for rule, rel in sorted(known - set(offences)):
        problems.append('%s: the entry "%s %s" no longer offends: remove it' % (exceptions_path, rule, rel))
    return problems


def offenders_listing(src_dir, widget_names):
    return EXCEPTIONS_HEADER + ''.join('%s %s\n' % key for key in sorted(family_offences(src_dir, widget_names)))


def self_check():
    """Runs the checks over small trees with allowed and wrong includes and class heads."""
    failures = (self_check_layers() + self_check_family_rules() + self_check_route_strings()
                + self_check_face_rules() + self_check_ui_data())
    for failure in failures:
        print('check_layers self-check failed: %s' % failure)
    return 1 if failures else 0


def write_tree(root, files):
    for rel, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
        with open(os.path.join(root, rel), 'w', encoding='utf-8') as f:
            f.write(text)


def self_check_layers():
    files = {
        'core/money.h': '#pragma once\n#include <QString>\n',
        'data/repo.cpp': '#include "core/money.h"\n#include "l10n/labels.h"\n#include "ui/theme.h"\n',
        'l10n/labels.h': '#include <QtGui/QColor>\n',
        'core/paint.cpp': '#include <QPainter>\n',
        'features/pos/screen.cpp': '#include "ui/theme.h"\n#include <QWidget>\n',
        'host/main.cpp': '#include "features/pos/screen.h"\n',
        'services/sync.cpp': '#include "features/pos/screen.h"\n#include "platform/printer.h"\n',
        'app_state/router.cpp': '#include "platform/printer.h"\n#include "ui/theme.h"\n',
    }
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, 'src')
        qt = os.path.join(tmp, 'qt')
        write_tree(src, files)
        for module, header in (('QtGui', 'QPainter'), ('QtWidgets', 'QWidget'), ('QtCore', 'QString')):
            os.makedirs(os.path.join(qt, module))
            open(os.path.join(qt, module, header), 'w').close()
        found = sorted(p.split(':', 1)[0] for p in check(src, gui_header_names(qt)))
    expected = ['app_state/router.cpp', 'core/paint.cpp', 'data/repo.cpp', 'l10n/labels.h', 'services/sync.cpp']
    if found != expected:
        return ['layer order: reported %s, expected %s' % (found, expected)]
    return []


# A tree for the family rules: each file either offends (its entries in FAMILY_EXPECTED) or is
# allowed.
FAMILY_FILES = {
    'data/repositories/store_repository.h': '#pragma once\nclass StoreRepository final {\n};\n',
    'data/repositories/store_models.h': '#pragma once\n// not the StoreRepository, its rows\nstruct StoreRow {};\n'
                                        'class StoreRepository;\n',
    'data/repositories/kv_models.h': '#pragma once\nclass KvRepository final\n{\n};\n',
    # view-repository: a view reaches a repository header; a flow, a state and the models may.
    'features/pos/view/cart_view.cpp': '#include "data/repositories/store_repository.h"\n',
    'features/pos/view/cart/line_tile.cpp': '#include "data/repositories/store_models.h"\n'
                                            '#include "data/providers/store_providers.h"\n',
    'features/pos/flow/sale_flow.cpp': '#include "data/repositories/store_repository.h"\n',
    'features/pos/state/pos_ports.h': '#include "data/repositories/store_repository.h"\n'
                                      'PosPorts posPorts(state::ProviderContainer& container);\n',
    # flow-container: a flow takes its ports; a comment may name the container.
    'features/pos/flow/till_flow.h': 'class TillFlow {\n    state::ProviderContainer& m_container;\n};\n',
    'features/pos/flow/discount_flow.cpp': '#include "core/state/provider_container.h"\n',
    'features/products/editor/flow/form_flow.h': '// built from ports, never the ProviderContainer\n'
                                                 'struct FormFlow {};\n',
    # family-widgets: views and widget headers of other families are closed; their state,
    # flows, faces, plain headers and the family's own files are open.
    'features/pos/view/pay_sheet.cpp': '#include "features/customers/view/customer_card.h"\n'
                                       '#include "features/customers/state/customer_providers.h"\n'
                                       '#include "features/printers/add/flow/pick_hooks.h"\n'
                                       '#include "features/orders/face/owner_approval.h"\n'
                                       '#include "features/pos/view/cart_view.h"\n'
                                       '#include "features/backup/backup_flows.h"\n'
                                       '#include "features/shell/shell_sources.h"\n',
    'features/pos/view/header_bar.cpp': '#include "features/staff/staff_widgets.h"\n',
    'features/pos/view/clock_tile.cpp': '#include "features/staff/member_tile.h"\n',
    'features/pos/view/lock_tile.cpp': '#include "features/staff/pin_sheet.h"\n',
    'features/tables/view/plan_view.cpp': '#include "features/customers/view/customer_state.h"\n',
    'features/orders/approval/owner_approval.cpp': '#include "features/staff/staff_widgets.h"\n',
    'features/customers/view/customer_card.h': '#include <QFrame>\n',
    'features/customers/state/customer_providers.h': '#include "ui/theme/theme_provider.h"\n',
    'features/printers/add/flow/pick_hooks.h': 'class QWidget;\n',
    'features/orders/face/owner_approval.h': '#include <QtWidgets/QWidget>\n',
    'features/customers/view/customer_state.h': '#include <QString>\n',
    'features/staff/staff_widgets.h': '#include "ui/controls/card.h"\n',
    'features/staff/member_tile.h': '// one QWidget per member, drawn in the tile\n#include <QtWidgets/QFrame>\n',
    'features/staff/pin_sheet.h': 'class QWidget;\nvoid showPinSheet(QWidget* parent);\n',
    'features/shell/shell_sources.h': '// the sources, no QWidget\n#include "core/state/provider.h"\n',
    'features/backup/backup_flows.h': '#include <QString>\n',
    # item-class: item models, views and delegates belong to ui/lists.
    'features/pos/view/cart_model.h': 'class CartModel final : public QAbstractListModel {\n};\n'
                                      'enum class CartColumn : int {\n};\n',
    'features/orders/view/order_list.h': 'class TARLEX_EXPORT OrderDelegate final\n    : public QObject,\n'
                                         '      private ::QStyledItemDelegate\n{\n};\n',
    'features/orders/view/order_filter.h': 'class OrderFilter : public QSortFilterProxyModel {};\n',
    'features/orders/view/order_rows.h': '// class OldRows : public QAbstractTableModel {\n'
                                         'class OrderRows : public PagedListModel<OrderRow> {\n};\n'
                                         'struct OrderPage : Base<QListView> {\n};\n',
    'ui/lists/paged_list_model.h': 'class PagedListModelBase : public QAbstractListModel {\n};\n',
}
FAMILY_EXPECTED = [
    ('family-widgets', 'features/orders/approval/owner_approval.cpp'),
    ('family-widgets', 'features/pos/view/clock_tile.cpp'),
    ('family-widgets', 'features/pos/view/header_bar.cpp'),
    ('family-widgets', 'features/pos/view/lock_tile.cpp'),
    ('family-widgets', 'features/pos/view/pay_sheet.cpp'),
    ('family-widgets', 'features/tables/view/plan_view.cpp'),
    ('flow-container', 'features/pos/flow/discount_flow.cpp'),
    ('flow-container', 'features/pos/flow/till_flow.h'),
    ('item-class', 'features/orders/view/order_filter.h'),
    ('item-class', 'features/orders/view/order_list.h'),
    ('item-class', 'features/pos/view/cart_model.h'),
    ('models-repository', 'data/repositories/kv_models.h'),
    ('view-repository', 'features/pos/view/cart_view.cpp'),
]

# The repository rule beyond views: only state/ and flow/ folders reach repositories and their
# providers; a header that declares a repository's provider carries the provider header's name.
WRITER_FILES = {
    'features/backup/backup_screen.cpp': '#include "data/repositories/store_repository.h"\n',
    'features/staff/face/pin_card.cpp': '#include "data/repositories/store_models.h"\n'
                                        '#include "data/repositories/kv_repository.h"\n',
    'features/pos/view/cart/cart_panel.cpp': '#include "data/providers/store_repository_provider.h"\n'
                                             '#include "data/providers/stock_lot_providers.h"\n',
    'features/staff/face/member_card.cpp': '#include "services/sync/outbox_repository_provider.h"\n',
    'features/products/editor/state/form_ports.cpp': '#include "data/providers/store_repository_provider.h"\n'
                                                     '#include "data/repositories/store_repository.h"\n',
    'features/products/editor/flow/form_writes.cpp': '#include "data/providers/store_repository_provider.h"\n',
    'data/providers/store_repository_provider.h':
        'extern const state::Provider<std::shared_ptr<StoreRepository>> storeRepositoryProvider;\n',
    'data/providers/store_providers.h': '// not the Provider<std::shared_ptr<StoreRepository>>, its rows\n'
                                        'extern const state::StreamProvider<StoreRow> currentStoreProvider;\n',
    'data/providers/unit_providers.h': 'extern const state::Provider<UnitText> unitTextProvider;\n'
                                       'extern const state::Provider< std::shared_ptr<tarlex::UnitRepository> >'
                                       ' unitRepositoryProvider;\n',
    # face/ folders are what other families embed.
    'features/products/editor/view/form_units.cpp': '#include "features/settings/face/unit_sheet.h"\n',
    'features/settings/face/unit_sheet.h': '#include <QtWidgets/QWidget>\n',
}
WRITER_EXPECTED = [
    ('repository-provider', 'data/providers/unit_providers.h'),
    ('view-repository', 'features/backup/backup_screen.cpp'),
    ('view-repository', 'features/pos/view/cart/cart_panel.cpp'),
    ('view-repository', 'features/staff/face/member_card.cpp'),
    ('view-repository', 'features/staff/face/pin_card.cpp'),
]
FAMILY_FILES.update(WRITER_FILES)


def writer_rule_failures(offences):
    """Each file of the repository rule offends by the one include the rule closes."""
    failures = []
    for rel, wanted in (('features/pos/view/cart/cart_panel.cpp', 'store_repository_provider.h'),
                        ('features/staff/face/pin_card.cpp', 'kv_repository.h')):
        found = offences.get(('view-repository', rel), [])
        if len(found) != 1 or wanted not in found[0]:
            failures.append('repository rule: %s gave %s, wanted one offence by %s' % (rel, found, wanted))
    return failures
FAMILY_EXPECTED = sorted(FAMILY_EXPECTED + WRITER_EXPECTED)


# A tree for the rules of faces and families: a face built on its own family and on other
# families' state/ and flow/ is allowed; one that reaches another family's face, view or other
# widget headers offends, and so does any file in features/common, wherever it includes.
FACE_FILES = {
    'features/shifts/face/close_sheet.cpp': '#include "features/shifts/view/shift_rows.h"\n'
                                            '#include "features/shifts/face/cash_entry.h"\n'
                                            '#include "features/printers/state/outcome_text.h"\n'
                                            '#include "features/printers/setup/flow/pick_hooks.h"\n'
                                            '#include "data/providers/store_providers.h"\n',
    'features/shifts/face/cash_entry.h': '#include <QtWidgets/QWidget>\n',
    'features/shifts/view/shift_rows.h': '#include <QtWidgets/QWidget>\n',
    'features/printers/state/outcome_text.h': '#include <QString>\n',
    'features/printers/setup/flow/pick_hooks.h': 'class QWidget;\n',
    'features/printers/face/outcome_notice.h': '#include <QtWidgets/QWidget>\n',
    'features/printers/view/printer_list.h': '#include <QtWidgets/QWidget>\n',
    'features/printers/printer_widgets.h': '// no widget at all\n#include <QString>\n',
    # A face of another face, a view of another family and a plain header of another family
    # outside state/ and flow/: each is reached only through the owner's state.
    'features/products/face/filter_chips.cpp': '#include "features/catalog/face/category_sheets.h"\n',
    'features/labels/list/face/label_outcome.cpp': '#include "features/printers/view/printer_list.h"\n',
    'features/pos/face/marks.cpp': '#include "features/printers/printer_widgets.h"\n',
    'features/catalog/face/category_sheets.h': '#include <QtWidgets/QWidget>\n',
    # A view may embed another family's face; features/common is no family, even when its
    # file includes nothing, and the family-widgets rule closes it to the others.
    'features/orders/view/order_sheet.cpp': '#include "features/printers/face/outcome_notice.h"\n'
                                            '#include "features/shifts/face/cash_entry.h"\n',
    'features/common/sync/sync_badge.h': '#include <QString>\n',
    'features/common/pos/pos_marks.cpp': '#include "features/pos/state/pos_product.h"\n',
    'features/sync/view/sync_card.cpp': '#include "features/common/pos/pos_widget.h"\n',
    'features/common/pos/pos_widget.h': '#include <QtWidgets/QWidget>\n',
}
FACE_EXPECTED = [
    ('face-own', 'features/labels/list/face/label_outcome.cpp'),
    ('face-own', 'features/pos/face/marks.cpp'),
    ('face-own', 'features/products/face/filter_chips.cpp'),
    ('family-folder', 'features/common/pos/pos_marks.cpp'),
    ('family-folder', 'features/common/pos/pos_widget.h'),
    ('family-folder', 'features/common/sync/sync_badge.h'),
    ('family-widgets', 'features/labels/list/face/label_outcome.cpp'),
    ('family-widgets', 'features/sync/view/sync_card.cpp'),
]


def self_check_face_rules():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, 'src')
        write_tree(src, FACE_FILES)
        offences = family_offences(src, set())
        if sorted(offences) != FACE_EXPECTED:
            failures.append('face rules: reported %s, expected %s' % (sorted(offences), FACE_EXPECTED))
        face_messages = offences.get(('face-own', 'features/products/face/filter_chips.cpp'), [])
        if len(face_messages) != 1 or 'features/catalog/face/category_sheets.h' not in face_messages[0]:
            failures.append('face rules: filter_chips.cpp should offend once, by the catalog face: %s'
                            % face_messages)
        path = os.path.join(tmp, 'exceptions.txt')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(offenders_listing(src, set()))
        if check_family_rules(src, set(), path):
            failures.append('face rules: the listing does not pass: %s' % check_family_rules(src, set(), path))
    return failures


def self_check_family_rules():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, 'src')
        write_tree(src, FAMILY_FILES)
        offences = family_offences(src, set())
        if sorted(offences) != FAMILY_EXPECTED:
            failures.append('family rules: reported %s, expected %s' % (sorted(offences), FAMILY_EXPECTED))
        if len(offences.get(('family-widgets', 'features/pos/view/pay_sheet.cpp'), [])) != 1:
            failures.append('family rules: pay_sheet.cpp should offend once, by the customers view alone')
        failures.extend(writer_rule_failures(offences))
        listing = offenders_listing(src, set())
        if listing != EXCEPTIONS_HEADER + ''.join('%s %s\n' % key for key in FAMILY_EXPECTED):
            failures.append('--list-offenders printed:\n%s' % listing)

        def problems_with(exceptions_text):
            path = os.path.join(tmp, 'exceptions.txt')
            with open(path, 'w', encoding='utf-8') as f:
                f.write(exceptions_text)
            return check_family_rules(src, set(), path)

        # The whole listing passes; without an entry its offence is reported; a stale, a
        # repeated, an unsorted or an unknown entry fails.
        if problems_with(listing):
            failures.append('the listing itself does not pass: %s' % problems_with(listing))
        missing = problems_with(listing.replace('item-class features/pos/view/cart_model.h\n', ''))
        if len(missing) != 1 or 'CartModel on QAbstractListModel' not in missing[0]:
            failures.append('a missing entry gave %s' % missing)
        cases = [
            ('stale', listing + 'view-repository features/pos/view/line_tile.cpp\n', 'no longer offends'),
            ('repeated', listing + 'view-repository features/pos/view/cart_view.cpp\n', 'out of order'),
            ('unsorted', EXCEPTIONS_HEADER + ''.join('%s %s\n' % key for key in reversed(FAMILY_EXPECTED)),
             'out of order'),
            ('unknown rule', listing.replace('item-class features/pos/view/cart', 'item-kind features/pos/view/cart'),
             'no "rule path" entry'),
        ]
        for name, text, wanted in cases:
            found = problems_with(text)
            if not any(wanted in problem for problem in found):
                failures.append('the %s entry gave %s, wanted "%s"' % (name, found, wanted))
    return failures


# --- route strings -------------------------------------------------------------------------

ROUTE_TABLE = 'app_state/router/route_table.cpp'
ROUTE_ENTRY = re.compile(r'\b(?:root|tab|page)\(\s*"(/[^"]*)"')
ROUTE_CHILD = re.compile(r'\{\s*"([a-z][a-z-]*)"\s*,\s*"\w+Screen"\s*\}')
ROUTE_CHILD_PREFIX = re.compile(r'QStringLiteral\("(/[a-z-]+/)"\)\s*\+\s*QString::fromLatin1\(child\)')
# Comments, string literals and character literals, in the order they start, so that a "//"
# inside a string is no comment and a quote inside a comment is no string.
SOURCE_TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
# A literal given as the first argument of a router move, bare or wrapped (QStringLiteral(,
# Location::parse(, QString::fromLatin1( ...).
ROUTER_MOVE_BEFORE = re.compile(r'\b(?:go|push|replace\w*)\s*\(\s*(?:[\w:]+\s*\(\s*)*(?:u8|u|U|L)?$')


def route_patterns(src_dir):
    """The paths and patterns of the location table, as lists of segments."""
    path = os.path.join(src_dir, ROUTE_TABLE)
    if not os.path.isfile(path):
        return []
    text = COMMENT.sub('', read_text(path))
    patterns = set(ROUTE_ENTRY.findall(text))
    prefixes = ROUTE_CHILD_PREFIX.findall(text)
    for child in ROUTE_CHILD.findall(text):
        for prefix in prefixes:
            patterns.add(prefix + child)
    return sorted([part for part in pattern.split('/') if part] for pattern in patterns)


def names_route(literal, patterns):
    """Whether the text of a literal is a location of the table, or its start before a parameter."""
    path = literal.split('?', 1)[0].split('#', 1)[0]
    if not path.startswith('/') or path == '/' or '//' in path:
        return False
    segments = [part for part in path.split('/') if part]
    open_end = path.endswith('/')
    for pattern in patterns:
        if open_end:
            if len(pattern) <= len(segments) or not pattern[len(segments)].startswith(':'):
                continue
        elif len(pattern) != len(segments):
            continue
        if all(want == have or want.startswith(':') for want, have in zip(pattern, segments)):
            return True
    return False


def string_literals(text):
    """(line, offset, value) of each string literal outside comments."""
    for token in SOURCE_TOKEN.finditer(text):
        if token.group(0).startswith('"'):
            yield text.count('\n', 0, token.start()) + 1, token.start(), token.group(0)[1:-1]


def route_string_problems(src_dir):
    patterns = route_patterns(src_dir)
    problems = []
    for rel, path in source_files(src_dir, 'features'):
        text = read_text(path)
        for line, offset, value in string_literals(text):
            before = text[max(0, offset - 120):offset]
            if names_route(value, patterns):
                problems.append('%s:%d: %s writes the route "%s": use its app_state::Routes function'
                                % (rel, line, rel, value))
            elif value.startswith('/') and ROUTER_MOVE_BEFORE.search(before):
                problems.append('%s:%d: %s hands the path "%s" to the router: use an app_state::Routes function'
                                % (rel, line, rel, value))
    return problems


ROUTE_FILES = {
    ROUTE_TABLE: 'std::vector<RouteEntry> table {\n'
                 '    root("/", Screens::splash),\n    root("/pos", Screens::pos),\n'
                 '    tab("/tables", "FloorPlanScreen"),\n'
                 '    page("/products/:id/edit", "ProductEditScreen", "/products/:id"),\n'
                 '    page("/products/:id", "ProductOverviewScreen", "/products"),\n'
                 '    tab("/products", "ProductsScreen"),\n    tab("/settings", "SettingsScreen"),\n};\n'
                 'static constexpr std::pair<const char*, const char*> settingsPages[] = {\n'
                 '    { "printer", "PrinterSettingsScreen" },\n};\n'
                 'table.push_back({ QString::fromLatin1(screen), QStringLiteral("/settings/") + '
                 'QString::fromLatin1(child),\n',
    # Offend: a path of the table, the start of one before its parameter, a path with a query,
    # a pattern, a child page, a path the table does not have handed to the router, "/" too.
    'features/tables/view/plan.cpp': 'void f() { router->go(QStringLiteral("/tables")); }\n',
    'features/stock/view/expiry.cpp': 'm_router->push(app_state::Location::parse(QStringLiteral("/products/") + id));\n',
    'features/settings/view/tax.cpp': 'm_router->go(QStringLiteral("/products?filter=ownTax"));\n',
    'features/products/view/form.cpp': 'for (const char* pattern : { "/products/:id/edit" }) {}\n',
    'features/orders/view/detail.cpp': 'push(Location::parse(u"/settings/printer"));\n',
    'features/home/view/home.cpp': 'm_options.go(QStringLiteral("/old-page"));\n',
    'features/onboarding/view/contact.cpp': 'const auto s = QStringLiteral("a // b"); go(QStringLiteral("/"));\n',
    'features/pos/state/entries.cpp': 'return { QStringLiteral("pos"), QStringLiteral("/pos") };\n',
    # Allowed: comments naming paths, paths that are no location, "/" as a separator, the
    # typed functions, and the router's own files.
    'features/tables/view/plan.h': '// "/tables": the floor plan\n/* see "/pos" */\nclass Plan;\n',
    'features/onboarding/view/links.cpp': 'url.setPath(QStringLiteral("/privacy"));\n'
                                          'const QStringList parts = text.split(QStringLiteral("/"));\n'
                                          'const QString site = QStringLiteral("https://example.org/pos");\n',
    'features/reports/view/reports.cpp': 'router->go(app_state::Routes::reports());\n'
                                         'const QString slash = QStringLiteral("/"); // go("/tables")\n',
    'app_state/router/routes.cpp': 'Location tables() { return Location(QStringLiteral("/tables")); }\n',
}
ROUTE_EXPECTED = [
    'features/home/view/home.cpp:1',
    'features/onboarding/view/contact.cpp:1',
    'features/orders/view/detail.cpp:1',
    'features/pos/state/entries.cpp:1',
    'features/products/view/form.cpp:1',
    'features/settings/view/tax.cpp:1',
    'features/stock/view/expiry.cpp:1',
    'features/tables/view/plan.cpp:1',
]


def self_check_route_strings():
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, 'src')
        write_tree(src, ROUTE_FILES)
        found = sorted(problem.split(': ', 1)[0] for problem in route_string_problems(src))
        if [pattern for pattern in route_patterns(src) if pattern == ['settings', 'printer']] != [['settings', 'printer']]:
            return ['route strings: the child pages of "/settings" were not read from the table']
    if found != ROUTE_EXPECTED:
        return ['route strings: reported %s, expected %s' % (found, ROUTE_EXPECTED)]
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('src_dir', nargs='?')
    parser.add_argument('--qt-include-dir')
    parser.add_argument('--exceptions', default=DEFAULT_EXCEPTIONS)
    parser.add_argument('--list-offenders', action='store_true')
    parser.add_argument('--self-check', action='store_true')
    args = parser.parse_args()
    if args.self_check:
        return self_check()
    if not args.src_dir:
        parser.error('the src dir is needed')
    widget_names = widget_header_names(args.qt_include_dir)
    if args.list_offenders:
        sys.stdout.write(offenders_listing(args.src_dir, widget_names))
        return 0
    problems = check(args.src_dir, gui_header_names(args.qt_include_dir))
    family_problems = check_family_rules(args.src_dir, widget_names, args.exceptions)
    route_problems = route_string_problems(args.src_dir)
    ui_problems = ui_data_offences(args.src_dir)
    for problem in problems + family_problems + route_problems + ui_problems:
        print(problem)
    if ui_problems:
        print('%d include(s) of data/ under ui/' % len(ui_problems))
    if problems:
        print('%d include(s) against the layer order' % len(problems))
    if family_problems:
        print('%d offence(s) of the family rules beyond %s' % (len(family_problems), args.exceptions))
    if route_problems:
        print('%d route string(s) under features' % len(route_problems))
    return 1 if problems or family_problems or route_problems or ui_problems else 0


if __name__ == '__main__':
    sys.exit(main())
