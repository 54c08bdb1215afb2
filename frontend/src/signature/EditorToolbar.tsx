import {
  AlignCenter,
  AlignLeft,
  AlignRight,
  Baseline,
  Bold,
  ChevronDown,
  Columns2,
  ImagePlus,
  Italic,
  Link,
  Minus,
  RemoveFormatting,
  Underline,
} from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { t } from '../i18n';
import { Button, Form, IconButton, openMenu, TextInput, tint, useLayer, type MenuItems } from '../ui';
import { columnsHtml } from './templates';
import { setImageWidth, type RichText } from './useRichText';

const FONTS = {
  Arial: 'Arial,Helvetica,sans-serif',
  Georgia: "Georgia,'Times New Roman',serif",
  Verdana: 'Verdana,Geneva,sans-serif',
  Trebuchet: "'Trebuchet MS',Helvetica,sans-serif",
  Tahoma: 'Tahoma,Verdana,sans-serif',
  Courier: "'Courier New',Courier,monospace",
};
const SIZES = [
  ['small', 12],
  ['normal', 14],
  ['large', 17],
  ['title', 21],
] as const;
const COLORS = '#1d2433 #5b6577 #8a94a3 #1f2a6b #1a55c4 #0b6b5e #2f855a #ff5b36 #c43b23 #b7791f #6b46c1 #d53f8c'.split(
  ' ',
);

const STYLES = [
  ['sig.bold', Bold, 'bold'],
  ['sig.italic', Italic, 'italic'],
  ['sig.underline', Underline, 'underline'],
] as const;
const ALIGNMENTS = [
  ['sig.alignLeft', AlignLeft, 'justifyLeft'],
  ['sig.alignCenter', AlignCenter, 'justifyCenter'],
  ['sig.alignRight', AlignRight, 'justifyRight'],
] as const;

/** A strip of settings under the toolbar. Escape closes it before it closes the editor. */
function Box({ onClose, children }: { onClose: () => void; children: ReactNode }) {
  useLayer(onClose);
  return <div className="signature-box pv-row pv-wrap">{children}</div>;
}

function LinkForm({ editor, onDone }: { editor: RichText; onDone: () => void }) {
  const [address, setAddress] = useState('');
  const andClose = (action: () => void) => () => {
    action();
    onDone();
  };
  return (
    <Form className="pv-row pv-grow" onSubmit={andClose(() => address.trim() && editor.link(address))}>
      <TextInput
        autoFocus
        aria-label={t('sig.link')}
        placeholder={t('sig.linkPlaceholder')}
        value={address}
        onChange={setAddress}
      />
      <Button type="submit" variant="primary" disabled={!address.trim()}>
        {t('sig.linkApply')}
      </Button>
      <Button variant="quiet" onClick={andClose(editor.unlink)}>
        {t('sig.unlink')}
      </Button>
    </Form>
  );
}

function ImageSettings({ editor, image }: { editor: RichText; image: HTMLImageElement }) {
  const round = image.style.borderRadius === '50%';
  const edit = (change: () => unknown) => {
    change();
    editor.sync();
  };
  return (
    <>
      <input
        type="range"
        className="pv-grow"
        aria-label={t('sig.imgSize')}
        min={24}
        max={600}
        value={image.width}
        onChange={(event) => edit(() => setImageWidth(image, event.target.valueAsNumber))}
      />
      <Button
        small
        variant="quiet"
        aria-pressed={round}
        onClick={() => edit(() => (image.style.borderRadius = round ? '' : '50%'))}
      >
        {t('sig.imgRound')}
      </Button>
      <Button small variant="quiet" onClick={() => editor.chooseImage(image)}>
        {t('sig.imgReplace')}
      </Button>
      <Button small variant="quiet" onClick={() => edit(() => image.remove())}>
        {t('sig.imgRemove')}
      </Button>
    </>
  );
}

function MenuButton({ label, items }: { label: string; items: MenuItems }) {
  return (
    <Button small variant="quiet" aria-haspopup="menu" onClick={(event) => openMenu(event, items)}>
      {label} <ChevronDown size={12} />
    </Button>
  );
}

export function EditorToolbar({ editor }: { editor: RichText }) {
  const { exec, image } = editor;
  const [box, setBox] = useState<'link' | 'color' | null>(null);
  const toggle = (name: typeof box) => setBox(box === name ? null : name);
  const closeBox = () => setBox(null);
  const commands = (entries: typeof STYLES | typeof ALIGNMENTS) =>
    entries.map(([label, icon, command]) => (
      <IconButton key={command} small icon={icon} label={t(label)} onClick={() => exec(command)} />
    ));

  return (
    <>
      <div
        className="signature-toolbar"
        role="toolbar"
        aria-label={t('sig.toolbar')}
        onMouseDown={(event) => event.preventDefault()}
      >
        <MenuButton
          label={t('sig.font')}
          items={Object.entries(FONTS).map(([label, family]) => ({ label, run: () => exec('fontName', family) }))}
        />
        <MenuButton
          label={t('sig.size')}
          items={SIZES.map(([name, pixels]) => ({
            label: t(`sig.size.${name}`),
            run: () => editor.setFontSize(pixels),
          }))}
        />
        {commands(STYLES)}
        <IconButton
          small
          icon={Baseline}
          label={t('sig.color')}
          pressed={box === 'color'}
          onClick={() => toggle('color')}
        />
        <hr />
        {commands(ALIGNMENTS)}
        <hr />
        <IconButton small icon={Link} label={t('sig.link')} pressed={box === 'link'} onClick={() => toggle('link')} />
        <IconButton small icon={ImagePlus} label={t('sig.image')} onClick={() => editor.chooseImage()} />
        <IconButton small icon={Columns2} label={t('sig.columns')} onClick={() => exec('insertHTML', columnsHtml())} />
        <IconButton small icon={Minus} label={t('sig.line')} onClick={() => exec('insertHorizontalRule')} />
        <IconButton small icon={RemoveFormatting} label={t('sig.clear')} onClick={() => exec('removeFormat')} />
      </div>

      {box === 'link' && (
        <Box onClose={closeBox}>
          <LinkForm editor={editor} onDone={closeBox} />
        </Box>
      )}
      {box === 'color' && (
        <Box onClose={closeBox}>
          {COLORS.map((color) => (
            <button
              key={color}
              type="button"
              className="signature-swatch"
              style={tint(color)}
              aria-label={`${t('sig.color')} ${color}`}
              onClick={() => exec('foreColor', color)}
            />
          ))}
          <label className="pv-row pv-hint">
            <input type="color" onChange={(event) => exec('foreColor', event.target.value)} /> {t('sig.otherColor')}
          </label>
        </Box>
      )}
      {!box && image && (
        <Box onClose={() => editor.selectImage(null)}>
          <ImageSettings editor={editor} image={image} />
        </Box>
      )}
    </>
  );
}
