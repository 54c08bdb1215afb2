import { useState } from 'react';
import type { LocalFolder } from '../../bridge';
import { t } from '../../i18n';
import { Button, Dialog, ErrorLine, Field, Form, Select, TextArea, TextInput, useTask } from '../../ui';
import { folderOutline } from '../model/groups';

export interface CategoryForm {
  name: string;
  parentId: string | null;
  description: string | null;
}

interface Props {
  /** The category being edited; none for a new one. */
  folder?: LocalFolder;
  parentId?: string;
  folders: LocalFolder[];
  onSave: (form: CategoryForm) => Promise<void>;
  onClose: () => void;
}

export function CategoryDialog({ folder, parentId, folders, onSave, onClose }: Props) {
  const [name, setName] = useState(folder?.name ?? '');
  const [parent, setParent] = useState(folder?.parent_id ?? parentId ?? '');
  const [description, setDescription] = useState(folder?.description ?? '');
  const { busy, error, run } = useTask();

  const parents = folderOutline(folders, folder?.id).map((entry) => ({
    value: entry.folder.id,
    label: '\u2003'.repeat(entry.depth) + entry.folder.name,
  }));

  async function save() {
    if (await run(() => onSave({ name, parentId: parent || null, description: description.trim() || null }))) onClose();
  }

  return (
    <Dialog
      title={t(folder ? 'category.edit' : 'category.new')}
      onClose={onClose}
      footer={
        <>
          <Button variant="quiet" onClick={onClose}>
            {t('common.cancel')}
          </Button>
          <Button variant="primary" busy={busy} disabled={!name.trim()} onClick={save}>
            {t(folder ? 'common.save' : 'category.create')}
          </Button>
        </>
      }
    >
      <Form onSubmit={save}>
        <Field label={t('category.name')}>
          <TextInput data-autofocus placeholder={t('category.namePh')} value={name} onChange={setName} />
        </Field>
      </Form>
      <Field label={t('category.what')} hint={t('category.howAi')}>
        <TextArea rows={3} placeholder={t('category.whatPh')} value={description} onChange={setDescription} />
      </Field>
      <Field label={t('category.subOf')}>
        <Select
          value={parent}
          onChange={setParent}
          options={[{ value: '', label: t('category.noParent') }, ...parents]}
        />
      </Field>
      <ErrorLine error={error} />
    </Dialog>
  );
}
