import { Paperclip } from 'lucide-react';
import { useRef, useState } from 'react';
import type { FileIn } from '../bridge';
import { t } from '../i18n';
import { formatSize } from '../i18n/format';
import { sum } from '../lib/collections';
import { errorText } from '../lib/errors';
import { Chip, IconButton, pickFiles, readAsDataUrl, useLatest } from '../ui';

const MOST_BYTES = 18 * 1024 * 1024;

export interface Attachment extends FileIn {
  size: number;
  /** Set for a file that came with a saved draft. */
  path?: string;
}

async function read(file: File): Promise<Attachment> {
  const url = await readAsDataUrl(file);
  return { name: file.name, size: file.size, data: file.size > 0 ? url.slice(url.lastIndexOf(',') + 1) : '' };
}

export const toFilesIn = (files: Attachment[]): FileIn[] => files.map(({ name, data }) => ({ name, data }));

export function useAttachments(onError: (error: string | null) => void) {
  const [files, showFiles] = useState<Attachment[]>([]);
  const [reading, setReading] = useState<File[]>([]);
  const latest = useLatest([...files, ...reading]);
  // As they are now, for what waits on the reads and would otherwise see them as they were when it began.
  const held = useRef(files);
  // Each read under way, answering whether its files came in.
  const reads = useRef(new Set<Promise<boolean>>());

  function setFiles(next: Attachment[]) {
    held.current = next;
    showFiles(next);
  }

  async function add(picked: File[]) {
    // A chooser dismissed leaves the error shown, a failed send's among them.
    if (picked.length === 0) return;
    if (sum([...latest.current, ...picked], ({ size }) => size) > MOST_BYTES) return onError(t('compose.tooBig'));
    onError(null);
    setReading((others) => [...others, ...picked]);
    const work = Promise.all(picked.map(read)).then(
      (added) => {
        setFiles([...held.current, ...added]);
        return true;
      },
      (error: unknown) => {
        onError(errorText(error));
        return false;
      },
    );
    reads.current.add(work);
    await work;
    reads.current.delete(work);
    setReading((all) => all.filter((file) => !picked.includes(file)));
  }

  /**
   * The files once those being read are in, those added meanwhile too, or null when one of them could not be read,
   * which the error says.
   */
  async function whenRead() {
    const awaited = new Set<Promise<boolean>>();
    for (;;) {
      const waiting = [...reads.current].filter((read) => !awaited.has(read));
      if (waiting.length === 0) return held.current;
      waiting.forEach((read) => awaited.add(read));
      if (!(await Promise.all(waiting)).every(Boolean)) return null;
    }
  }

  /** While `pending`, a mail would leave without the files still being read. */
  return { files, setFiles, add, whenRead, pending: reading.length > 0 };
}

export function AttachButton({ disabled, onPick }: { disabled: boolean; onPick: (files: File[]) => void }) {
  return (
    <IconButton
      icon={Paperclip}
      label={t('compose.attach')}
      disabled={disabled}
      onClick={() => pickFiles({ multiple: true }).then(onPick)}
    />
  );
}

export function AttachmentChips({ files, onChange }: { files: Attachment[]; onChange: (files: Attachment[]) => void }) {
  if (files.length === 0) return null;
  return (
    <div className="pv-row pv-wrap">
      {files.map((file, index) => (
        <Chip
          key={index}
          icon={Paperclip}
          removeLabel={t('compose.removeFile', { name: file.name })}
          onRemove={() => onChange(files.filter((other) => other !== file))}
        >
          {file.name} · {formatSize(file.size)}
        </Chip>
      ))}
    </div>
  );
}
